/*
 * Converts file names between bytes and editable text without loss. FileNameText decodes valid
 * UTF-8 and turns each other byte into a lone low surrogate; FileNameBytes encodes the ordinary
 * runs and turns those surrogates back into single bytes.
 */
#include "frontend/qt/file_name_text.h"

#include "transcription/utf8.h"

#include <string_view>

namespace kestrand {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // + the byte, which is 0x80 or more

bool IsEscape(QChar unit) {
    return unit.unicode() >= kEscapeBase + 0x80 && unit.unicode() <= kEscapeBase + 0xFF;
}

} // namespace

QString FileNameText(const QByteArray& name) {
    QString text;
    text.reserve(name.size());
    const std::string_view bytes(name.constData(), static_cast<std::size_t>(name.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        if (const std::size_t length = Utf8CharacterLength(bytes.substr(at))) {
            text += QString::fromUtf8(bytes.substr(at, length));
            at += length;
        } else {
            // Only one byte is escaped before decoding is tried again, so valid characters after
            // it survive. Byte 0xE9 becomes U+DCE9.
            text +=
                QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            ++at;
        }
    }
    return text;
}
QByteArray FileNameBytes(const QString& text) {
    QByteArray name;
    name.reserve(text.size());
    qsizetype runStart = 0;
    const auto endRun = [&](qsizetype at) {
        name += QStringView(text).sliced(runStart, at - runStart).toUtf8();
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        // An escape never follows a high surrogate: that would be half of a pair.
        const bool afterHigh = at > 0 && text[at - 1].isHighSurrogate();
        if (IsEscape(text[at]) && !afterHigh) {
            // The ordinary text before the escape goes out first, to keep the byte order; between
            // adjacent escapes this run is empty.
            endRun(at);
            name += static_cast<char>(text[at].unicode() - kEscapeBase);
            runStart = at + 1;
        }
    }
    // Writes what follows the last escape, or the whole text if there was none.
    endRun(text.size());
    return name;
}

} // namespace kestrand
