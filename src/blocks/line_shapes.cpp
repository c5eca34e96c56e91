#include "blocks/line_shapes.h"

#include <optional>

#include "editor/movement.h"
#include "editor/text_image.h"

namespace blocks {

using editor::blank;
using editor::Session;

namespace {

// In order of preference; the string ends with 0x40.
constexpr char justifyPunctuation[] = ".?!:,;)]}\"'/\\@";

// A line being justified: its positions, from the left margin to X, its last non-blank.
struct Line {
    Session& s;
    std::uint16_t start;
    int left, right;  // the margin positions
    int x;
    int count;  // blanks still to insert

    std::uint8_t at(int pos) const { return s.at(start + pos); }
    // Inserts a blank at pos, where a blank stands: pos .. x move right by one,
    // and the blank at pos is a new one, whatever stood there.
    void insertBlank(int pos) {
        editor::copyBytes(s, start + pos + 1, start + pos, static_cast<std::uint16_t>(x - pos + 1));
        editor::blankBytes(s, start + pos, 1);
        ++x;
        --count;
    }
    std::optional<int> nextWord(int pos) const {
        const auto p = editor::nextWordStart(s, start + pos, right - pos + 1);
        return p ? std::optional<int>(*p - start) : std::nullopt;
    }
    std::optional<int> previousWord(int pos) const {
        const auto p = editor::previousWordStart(s, start + pos, pos - left + 1);
        return p ? std::optional<int>(*p - start) : std::nullopt;
    }
};

int rightMarginPos(const Session& s) { return s.lineWidth - 1 - s.marginTail; }

// The last non-blank between the margins, or the left-margin position.
int lastNonBlank(const Session& s, std::uint16_t line) {
    int x = rightMarginPos(s);
    while (x > s.marginIndent && s.at(line + x) == blank) --x;
    return x;
}

void punctuationPass(Line& l) {
    for (const char* c = justifyPunctuation; *c != '@' && l.count > 0; ++c) {
        const int scanned = l.x - l.left;  // fixed when c's scan starts
        for (int i = 0, pos = l.left; i < scanned && l.count > 0; ++i, ++pos) {
            if (l.at(pos) != static_cast<std::uint8_t>(*c) || l.at(pos + 1) != blank) continue;
            l.insertBlank(pos + 1);
            ++pos;  // past the blank just inserted
        }
    }
}

// Rounds from the outside in: the leftmost remaining gap, then the rightmost.
void wordGapPass(Line& l) {
    while (l.count > 0) {
        int r = l.x + 1, left = l.left;
        auto leftStep = [&]() {
            const std::optional<int> word = l.nextWord(left);
            if (!word || *word >= r) return false;
            l.insertBlank(*word - 1);
            left = *word + 1;
            ++r;
            return true;
        };
        if (!l.nextWord(left)) return;  // a single word: nothing to spread
        leftStep();
        while (l.count > 0) {
            const std::optional<int> word = l.previousWord(r);
            if (!word || *word <= left) break;
            l.insertBlank(*word - 1);
            r = *word + 1;
            if (l.count == 0 || !leftStep()) break;
        }
    }
}

}  // namespace

int freeAtLineEnd(Session& s, std::uint16_t line) { return rightMarginPos(s) - lastNonBlank(s, line); }

void justifyLine(Session& s, std::uint16_t line, int free) {
    if (free > s.marginWidth / 4) return;  // a short line, such as a paragraph's last, stays ragged
    s.lineStart = line;                    // the word scans work on the current line
    s.lineEnd = line + s.lineLast;
    Line l{s, line, s.marginIndent, rightMarginPos(s), lastNonBlank(s, line), free};
    punctuationPass(l);
    wordGapPass(l);
}

void centreLine(Session& s, std::uint16_t line, int free) {
    const int shift = free / 2, left = s.marginIndent, x = lastNonBlank(s, line);
    if (shift == 0) return;
    editor::copyBytes(s, line + left + shift, line + left, static_cast<std::uint16_t>(x - left + 1));
    editor::blankBytes(s, line + left, static_cast<std::uint16_t>(shift));
}

}  // namespace blocks
