#pragma once

#include "frontend/qt/modal_runner.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <deque>
#include <functional>

namespace kestrand::testing {

// What a message box showed.
struct TShownMessage {
    QString Caption;
    QMessageBox::Icon Icon;
    QString Text;
    bool OnlyOkClosesIt; // one OK button, pressed by Enter and Esc alike
    QString Detail = {}; // the smaller line below the text
    bool PlainText = true;

    bool operator==(const TShownMessage&) const = default;
};

// Answers modal boxes from a script instead of running them. Every box is recorded; a box
// nobody expected is answered with Rejected and shows up in the record.
class TScriptedRunner final : public TModalRunner {
public:
    using TAnswer = std::function<int(QDialog&)>;

    void Expect(TAnswer answer) { answers_.push_back(std::move(answer)); }
    std::vector<TShownMessage> Messages;
    int Unexpected = 0;

    int Run(QDialog& dialog) override {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            Messages.push_back({box->windowTitle(), box->icon(), box->text(),
                                box->standardButtons() == QMessageBox::Ok &&
                                    box->defaultButton() == box->button(QMessageBox::Ok) &&
                                    box->escapeButton() == box->button(QMessageBox::Ok),
                                box->informativeText(), box->textFormat() == Qt::PlainText});
            return QMessageBox::Ok;
        }
        if (answers_.empty()) {
            ++Unexpected;
            return QDialog::Rejected;
        }
        const TAnswer answer = std::move(answers_.front());
        answers_.pop_front();
        return answer(dialog);
    }

    bool AllAnswered() const { return answers_.empty(); }

private:
    std::deque<TAnswer> answers_;
};

} // namespace kestrand::testing
