#pragma once

#include "frontend/win32/prompts.h"

namespace kestrand {

// The system's own: task dialogs centred on the screen, and the common file dialogs, each
// offering again the name it returned last.
class TSystemPrompts final : public TPrompts {
public:
    void Show(HWND owner, const TMessage& message) override;
    std::optional<std::wstring> ChooseInput(HWND owner) override;
    std::optional<std::wstring> ChooseOutput(HWND owner) override;

private:
    std::wstring lastInput_;
    std::wstring lastOutput_;
};

} // namespace kestrand
