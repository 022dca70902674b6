/*
 * Lets a line edit take a local file as a drop or as a pasted file URI and puts the plain path in
 * the field. Drops come through the event filter and replace the whole text. Pastes come through
 * the validator, which rewrites only the inserted part; it finds that part by comparing with
 * accepted_, which textChanged keeps at the field's current text.
 */
#include "frontend/file_name_field.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace kestrand {

// An empty result means no usable file: no URL, several, or a remote one. The size is tested first
// because front() needs an element.
QString LocalFileOf(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    return urls.size() == 1 && urls.front().isLocalFile() ? urls.front().toLocalFile() : QString();
}

TFileNameField::TFileNameField(QLineEdit& edit)
    : QValidator(&edit), edit_(edit), accepted_(edit.text()) {
    edit.setValidator(this);
    edit.installEventFilter(this);
    // Also what setText puts there without asking the validator.
    connect(&edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { accepted_ = text; });
}

QValidator::State TFileNameField::validate(QString& text, int& cursor) const {
    // What changed: the text between what both versions share at their start and end.
    qsizetype head = 0;
    while (head < text.size() && head < accepted_.size() && text[head] == accepted_[head]) {
        ++head;
    }
    qsizetype tail = 0;
    // Stops short of the shared start, so no character counts twice: "aa" becoming "aaa" gives
    // head 2, tail 0 and inserted "a".
    while (tail < text.size() - head && tail < accepted_.size() - head &&
           text[text.size() - 1 - tail] == accepted_[accepted_.size() - 1 - tail]) {
        ++tail;
    }
    const QString inserted = text.mid(head, text.size() - head - tail).trimmed();
    // A whole URI arrives at once only by pasting; typing one character by character is left
    // alone.
    if (inserted.startsWith("file://") && inserted.size() > 1) {
        const QUrl url(inserted);
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            const QString path = url.toLocalFile();
            text = text.left(head) + path + text.right(tail);
            cursor = int(head + path.size());
        }
    }
    return Acceptable;
}

bool TFileNameField::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &edit_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Returning false passes the event on to the line edit, which handles dragged text itself.
        if (LocalFileOf(*drag->mimeData()).isEmpty()) {
            return false;
        }
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = LocalFileOf(*drop->mimeData());
        if (path.isEmpty()) {
            return false;
        }
        edit_.setText(path);
        edit_.setFocus(Qt::OtherFocusReason);
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

} // namespace kestrand
