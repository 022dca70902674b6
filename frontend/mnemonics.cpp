/*
 * Walks the window's direct children once and takes the shortcut from a button whose mnemonic an
 * earlier label or button has claimed. Call it after the captions are set, since setting a
 * button's text sets its shortcut anew.
 */
#include "frontend/mnemonics.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QSet>

namespace kestrand {

void GiveMnemonicsToFirstClaimants(QWidget& window) {
    QSet<QKeySequence> claimed;
    // Children are listed in creation order.
    for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* label = qobject_cast<QLabel*>(control);
        auto* button = qobject_cast<QAbstractButton*>(control);
        const QString text = label && label->buddy() ? label->text()
                             : button                ? button->text()
                                                     : QString();
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        if (mnemonic.isEmpty()) {
            continue;
        }
        // A label that repeats a mnemonic is left as it is; only buttons give way.
        if (claimed.contains(mnemonic) && button) {
            button->setShortcut(QKeySequence());
        }
        claimed.insert(mnemonic);
    }
}

} // namespace kestrand
