/*
 * Turns file name bytes into text and back, keeping the bytes that are not valid UTF-8.
 * FileNameText decodes valid sequences and maps each other byte to a lone low surrogate, 0xDC80 to
 * 0xDCFF; FileNameBytes turns those units back into bytes. This works because ValidSequenceLength
 * refuses encoded surrogates, so decoded text never holds a lone one that could pass for an
 * escape.
 */
#include "frontend/file_name_text.h"

namespace kestrand {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // + the byte, which is 0x80 or more

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence that starts `rest`, or 0 when there is none.
qsizetype ValidSequenceLength(QByteArrayView rest) {
    const auto at = [&](qsizetype index) { return static_cast<unsigned char>(rest[index]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) {
        return 1;
    }
    qsizetype length = 0;
    char32_t least = 0;
    char32_t point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, point = lead & 0x07u;
    } else {
        return 0;
    }
    if (rest.size() < length) {
        return 0;
    }
    for (qsizetype index = 1; index < length; ++index) {
        if (!IsContinuation(at(index))) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 2, 130, 8364, which is U+20AC.
        point = (point << 6) | (at(index) & 0x3Fu);
    }
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    // `least` refuses overlong forms: E0 80 80 gives 0, below 0x800. F4 90 80 80 gives 0x110000
    // and is past the end.
    return point < least || surrogate || point > 0x10FFFF ? 0 : length;
}

bool IsEscape(QChar unit) {
    return unit.unicode() >= kEscapeBase + 0x80 && unit.unicode() <= kEscapeBase + 0xFF;
}

} // namespace

QString FileNameText(const QByteArray& name) {
    QString text;
    text.reserve(name.size());
    const QByteArrayView bytes(name);
    for (qsizetype at = 0; at < bytes.size();) {
        if (const qsizetype length = ValidSequenceLength(bytes.sliced(at))) {
            text += QString::fromUtf8(bytes.sliced(at, length));
            at += length;
        } else {
            text +=
                QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            // Gives up one byte only and tries the next as a new start: a truncated E2 82 becomes
            // 0xDCE2, 0xDC82.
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
        // U+1F480 is the pair D83D DC80, whose second half lies in the escape range; it stays in
        // the run, so toUtf8 gets the whole pair.
        if (IsEscape(text[at]) && !afterHigh) {
            endRun(at);
            name += static_cast<char>(text[at].unicode() - kEscapeBase);
            runStart = at + 1;
        }
    }
    endRun(text.size());
    return name;
}

} // namespace kestrand
