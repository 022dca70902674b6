#include "frontend/qt/mnemonics.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QWidget>

namespace kestrand {

namespace {

// The letter of an Alt+letter or Alt+Shift+letter press; 0 for any other key.
int MnemonicLetter(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool alt =
        modifiers == Qt::AltModifier || modifiers == (Qt::AltModifier | Qt::ShiftModifier);
    return alt && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z ? key.key() : 0;
}

} // namespace

TMnemonics::TMnemonics(QWidget& window) : QObject(&window) {
    // Children are listed in creation order.
    for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* label = qobject_cast<QLabel*>(control);
        auto* button = qobject_cast<QAbstractButton*>(control);
        const QString text = label && label->buddy() ? label->text()
                             : button                ? button->text()
                                                     : QString();
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        if (!mnemonic.isEmpty()) {
            const int letter = mnemonic[0].key();
            if (!claimants_.contains(letter)) {
                claimants_.insert(letter, control);
            }
        }
    }
    // A key goes to the focused control, or to the window when none has the focus.
    window.installEventFilter(this);
    for (QWidget* control : window.findChildren<QWidget*>()) {
        control->installEventFilter(this);
    }
}

bool TMnemonics::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
        return false;
    }
    const int letter = MnemonicLetter(*static_cast<QKeyEvent*>(event));
    if (letter == 0) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken here, so that Qt's own mnemonic shortcuts stay out of it; the press follows.
        event->accept();
        return true;
    }
    // A label stands for its field.
    QWidget* target = claimants_.value(letter);
    if (auto* label = qobject_cast<QLabel*>(target)) {
        target = label->buddy();
    }
    if (target != nullptr && target->isEnabled()) {
        target->setFocus(Qt::ShortcutFocusReason);
        if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            button->animateClick();
        }
    }
    return true;
}

} // namespace kestrand
