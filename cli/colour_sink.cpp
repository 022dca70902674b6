/*
 * Finds marked-up codes in a stream that may be cut anywhere. Write adds to pending_ and Pass
 * hands on what is settled, asking CodeLength about each Before it finds; the rest waits for the
 * next Write. Finish must come last, since it releases the bytes still held.
 */
#include "cli/colour_sink.h"

#include <algorithm>

namespace kestrand {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

TColourSink::TColourSink(std::string_view before, std::string_view after, TByteSink& next)
    : before_(before), after_(after), next_(next) {}

void TColourSink::Write(std::string_view bytes) {
    pending_.append(bytes);
    Pass(false);
}

void TColourSink::Finish() {
    Pass(true);
}

void TColourSink::Pass(bool atEnd) {
    const std::string_view text = pending_;
    passed_.clear();
    std::size_t done = 0;
    for (;;) {
        const std::size_t at = text.find(before_, done);
        if (at == std::string_view::npos) {
            // The tail may still be the start of a Before.
            const std::size_t held = atEnd ? 0 : std::min(text.size() - done, before_.size() - 1);
            // With "<#" as Before, "abc" passes "ab" and holds "c": the last byte waits whatever
            // it is.
            passed_.append(text.substr(done, text.size() - done - held));
            done = text.size() - held;
            break;
        }
        passed_.append(text.substr(done, at - done));
        done = at;
        const std::size_t length = CodeLength(text.substr(at), atEnd);
        if (length == kUndecided) {
            break;
        }
        // Moves on by one byte only, because a Before may overlap the next: with "##", the code in
        // "###9#>" starts at the second byte.
        if (length == 0) {
            passed_ += text[at];
            done = at + 1;
            continue;
        }
        passed_.append(kColour).append(text.substr(at, length)).append(kReset);
        done = at + length;
    }
    // `text` is a view of pending_, so the erase has to wait until the loop is done with it.
    pending_.erase(0, done);
    if (!passed_.empty()) {
        next_.Write(passed_);
    }
}

std::size_t TColourSink::CodeLength(std::string_view text, bool atEnd) const {
    const std::size_t start = before_.size();
    // "<#9#>" fails with two digits and matches with one, giving 2 + 1 + 2 = 5. "<#12" is
    // undecided, as After may still follow.
    for (const std::size_t digits : {2u, 1u}) {
        const std::size_t end = start + digits;
        if (text.size() < end) {
            if (!atEnd && std::all_of(text.begin() + start, text.end(), IsDigit)) {
                return kUndecided;
            }
            continue;
        }
        const std::string_view number = text.substr(start, digits);
        if (!std::all_of(number.begin(), number.end(), IsDigit) ||
            (digits == 2 && number[0] == '0')) {
            continue;
        }
        const int value = std::stoi(std::string(number));
        if (value > 31 || value == 10) {
            continue;
        }
        const std::string_view rest = text.substr(end);
        if (rest.starts_with(after_)) {
            return end + after_.size();
        }
        if (!atEnd && rest.size() < after_.size() && after_.starts_with(rest)) {
            return kUndecided;
        }
    }
    return 0;
}

} // namespace kestrand
