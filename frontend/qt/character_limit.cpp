/*
 * Trims an edit that would push a line edit past its limit, by comparing the new text with the
 * last accepted one. The beginning and end they share are kept, and only the text inserted between
 * them is shortened to the room left. The result becomes the accepted text for the next
 * comparison, and validate returns Acceptable for every text.
 */
#include "frontend/qt/character_limit.h"

#include <QLineEdit>
#include <algorithm>

namespace kestrand {

namespace {

qsizetype CharacterCount(QStringView text) {
    return std::count_if(text.begin(), text.end(),
                         [](QChar unit) { return !unit.isLowSurrogate(); });
}

// The first `count` characters of `text`.
QStringView FirstCharacters(QStringView text, qsizetype count) {
    qsizetype units = 0;
    for (; units < text.size() && count > 0; --count) {
        // A pair is taken whole; a high surrogate at the very end counts as one unit, so the index
        // stays inside the text.
        units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    }
    return text.first(units);
}

} // namespace

TCharacterLimit::TCharacterLimit(QLineEdit& edit, int limit)
    : QValidator(&edit), limit_(limit), accepted_(edit.text()) {
    edit.setValidator(this);
}

QValidator::State TCharacterLimit::validate(QString& text, int& cursor) const {
    if (CharacterCount(text) > limit_) {
        // The edit replaced the middle of the accepted text; keep what fits of the new middle.
        qsizetype prefix = 0;
        // With a limit of 4, typing X into "abcd" after b gives "abXcd": prefix 2, suffix 2, no
        // room, so "abcd" comes back with the cursor at 2.
        const qsizetype shorter = std::min(text.size(), accepted_.size());
        while (prefix < shorter && text[prefix] == accepted_[prefix]) {
            ++prefix;
        }
        // Two different characters can share their high surrogate; stepping back keeps the pair
        // whole.
        if (prefix > 0 && text[prefix - 1].isHighSurrogate()) {
            --prefix;
        }
        qsizetype suffix = 0;
        // Stopping at shorter - prefix keeps the two shared parts from overlapping in either text.
        while (suffix < shorter - prefix &&
               text[text.size() - 1 - suffix] == accepted_[accepted_.size() - 1 - suffix]) {
            ++suffix;
        }
        if (suffix > 0 && text[text.size() - suffix].isLowSurrogate()) {
            --suffix;
        }
        const QStringView kept = QStringView(accepted_);
        const qsizetype room = std::max<qsizetype>(0, limit_ - CharacterCount(kept.first(prefix)) -
                                                          CharacterCount(kept.last(suffix)));
        const QStringView inserted =
            FirstCharacters(QStringView(text).sliced(prefix, text.size() - prefix - suffix), room);
        QString limited = kept.first(prefix).toString();
        limited += inserted;
        limited += kept.last(suffix);
        text = limited;
        cursor = static_cast<int>(prefix + inserted.size());
    }
    // Recorded for texts within the limit too, or the next comparison would start from a stale
    // one.
    accepted_ = text;
    return Acceptable;
}

} // namespace kestrand
