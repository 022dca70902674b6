#include "frontend/qt/file_name_field.h"

#include "frontend/qt/file_name_text.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace kestrand {

namespace {

// The path of a file:// URL of this machine, its escapes decoded to the name's very bytes;
// empty for any other URL, and for one whose bytes no file name can hold (a NUL would end
// the name early, at another file). QUrl::toLocalFile would decode them as UTF-8 and lose the
// others, and keep "localhost" as a folder.
QString LocalFileOf(const QUrl& url) {
    const QString host = url.host();
    if (!url.isLocalFile() ||
        (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)) {
        return {};
    }
    const QByteArray name =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return name.contains('\0') ? QString() : FileNameText(name);
}

} // namespace

QString LocalFileOf(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    return urls.size() == 1 ? LocalFileOf(urls.front()) : QString();
}

TFileNameField::TFileNameField(QLineEdit& edit) : QValidator(&edit), edit_(edit) {
    edit.setValidator(this);
    edit.installEventFilter(this);
}

QValidator::State TFileNameField::validate(QString& text, int& cursor) const {
    // A paste leaves the cursor right after what it inserted, which is what the clipboard (or
    // the selection, for a middle click) holds. A URI typed by hand is left alone, unless its
    // last key makes it the very text the clipboard holds.
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        const QString pasted = QGuiApplication::clipboard()->text(mode);
        const qsizetype start = cursor - pasted.size();
        if (pasted.isEmpty() || start < 0 ||
            QStringView(text).sliced(start, pasted.size()) != pasted) {
            continue;
        }
        if (const QString path = LocalFileOf(QUrl(pasted.trimmed())); !path.isEmpty()) {
            text.replace(start, pasted.size(), path);
            cursor = int(start + path.size());
            break;
        }
    }
    return Acceptable;
}

bool TFileNameField::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &edit_ || !edit_.isEnabled()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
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
