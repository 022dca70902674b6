#pragma once

#include <QValidator>

class QLineEdit;

namespace kestrand {

// Keeps a line edit at no more than `limit` characters, counting a surrogate pair as one, the
// way QLineEdit::setMaxLength would if it counted characters rather than UTF-16 units: what is
// typed or pasted is cut to the room left, never in the middle of a character.
class TCharacterLimit : public QValidator {
public:
    // Becomes the validator of `edit`.
    TCharacterLimit(QLineEdit& edit, int limit);

    State validate(QString& text, int& cursor) const override;

private:
    int limit_;
    // The last text let through, to tell what an edit inserted.
    mutable QString accepted_;
};

} // namespace kestrand
