/*
 * Builds the message windows and keeps their width within bounds. ShowMessage turns a TMessage
 * into a QMessageBox, reading its strings in the local 8-bit encoding, and passes the finished box
 * to the runner. Two measures work on the width: a spacer widens the box for its caption, and
 * BreakableText puts break chances into words too long for a line. Both measure against half the
 * available width of the parent's screen, or of the primary screen when there is no parent.
 */
#include "frontend/qt/message_windows.h"

#include "frontend/qt/modal_runner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

namespace kestrand {

namespace {

constexpr QChar kZeroWidthSpace(0x200B);
// Room that a caption bar takes besides the caption: the window manager's icon and its
// close, minimise and maximise buttons, with their margins.
constexpr int kCaptionBarControls = 160;

int HalfScreenWidth(const QWidget* parent) {
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().width() / 2 : 512;
}

QMessageBox::Icon IconOf(TMessageIcon icon) {
    switch (icon) {
    case TMessageIcon::Warning:
        return QMessageBox::Warning;
    case TMessageIcon::Error:
        return QMessageBox::Critical;
    case TMessageIcon::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

void ShowMessage(TModalRunner& runner, QWidget* parent, const TMessage& message) {
    const QString caption = QString::fromLocal8Bit(message.Caption);
    const QString detail = QString::fromLocal8Bit(message.Detail);
    QMessageBox box(IconOf(message.Icon), caption,
                    BreakableText(QString::fromLocal8Bit(message.Text), parent), QMessageBox::Ok,
                    parent);
    // Set explicitly, since with automatic detection a text holding "<" might be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    if (!detail.isEmpty()) {
        box.setInformativeText(detail);
        // The label exists only once an informative text is set, and its object name is Qt's own;
        // where it is not found, the detail keeps the box's normal look.
        if (auto* label = box.findChild<QLabel*>("qt_msgbox_informativelabel")) {
            QFont smaller = label->font();
            smaller.setPointSizeF(smaller.pointSizeF() * 0.85);
            label->setFont(smaller);
            label->setTextFormat(Qt::PlainText);
        }
    }
    // The box sizes itself to its layout, so the caption's room goes in as a spacer.
    if (auto* layout = qobject_cast<QGridLayout*>(box.layout())) {
        const int captionWidth =
            QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption) +
            kCaptionBarControls;
        // The spacer takes a new row below the others and spans all columns, so it widens the
        // whole box and adds no height.
        layout->addItem(new QSpacerItem(std::min(captionWidth, HalfScreenWidth(parent)), 0),
                        layout->rowCount(), 0, 1, layout->columnCount());
    }
    runner.Run(box);
}

QString BreakableText(const QString& text, const QWidget* parent) {
    const QFontMetrics metrics(parent != nullptr ? parent->font() : QApplication::font());
    const int room = HalfScreenWidth(parent) - 100; // less the icon and the margins
    QString broken;
    qsizetype wordStart = 0;
    // Runs one step past the last character, so that a word ending the text is handled like one
    // that a space ends.
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !text[at].isSpace()) {
            continue;
        }
        const QString word = text.mid(wordStart, at - wordStart);
        if (metrics.horizontalAdvance(word) <= room) {
            broken += word;
        } else {
            for (qsizetype i = 0; i < word.size(); ++i) {
                broken += word[i];
                // A break between the halves of a surrogate pair would split one character in two.
                // None follows the last character either: "abc" gets two breaks.
                if (i + 1 < word.size() && !word[i].isHighSurrogate()) {
                    broken += kZeroWidthSpace;
                }
            }
        }
        if (at < text.size()) {
            broken += text[at];
        }
        wordStart = at + 1;
    }
    return broken;
}

std::string ApplicationName() {
    return QCoreApplication::applicationName().toLocal8Bit().toStdString();
}

} // namespace kestrand
