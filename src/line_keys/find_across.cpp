/*
 * Finds and replaces beyond the editor's own. The code reads a find off the command row and judges
 * whether the editor's search in the text it holds succeeds. It finds the line of another
 * section's text that holds the pattern, and builds the keys that type a find or a replacement.
 * Matching throughout treats bytes that differ only in bit 0x20 as equal. TextQuestion keeps one
 * message-row question's state between ask, which opens it, and take, which is fed keys until
 * Enter, Esc or a key it does not take ends it.
 */
#include "line_keys/find_across.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "console/key_words.h"
#include "launch/key_script.h"
#include "pc/cp437.h"
#include "pc/text_bytes.h"

namespace line_keys {

namespace {

namespace k = console::keys;

using pc::bytes::blank;

// Equal, or different only in bit 0x20: the editor's match, which takes a
// letter in either case.
bool matches(std::uint8_t text, std::uint8_t pattern) { return text == pattern || (text ^ pattern) == 0x20; }

// False when the pattern would run past the text's end.
bool occursAt(std::string_view text, std::size_t at, const std::string& pattern) {
    if (at + pattern.size() > text.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (!matches(static_cast<std::uint8_t>(text[at + i]), static_cast<std::uint8_t>(pattern[i]))) return false;
    return true;
}

bool lineHolds(std::string_view line, const std::string& pattern) {
    for (std::size_t at = 0; at + pattern.size() <= line.size(); ++at)
        if (occursAt(line, at, pattern)) return true;
    return false;
}

// The keys that type the bytes: a character beyond ASCII between two Alt-G
// where graphic mode is off.
void typeBytes(const std::string& bytes, bool graphicMode, std::vector<std::uint16_t>& keys) {
    // In graphic mode every byte is typed as it is; otherwise, e.g., byte 0x82 becomes Alt-G, its
    // key, Alt-G.
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80 || graphicMode) {
            keys.push_back(launch::typedKey(byte));
        } else {
            keys.insert(keys.end(), {k::alt('g'), launch::typedKey(byte), k::alt('g')});
        }
    }
}

}  // namespace

std::optional<FindCommand> findOnCommandRow(const editor::Session& s) {
    // The command row is read from scratchBase + 1, lineWidth bytes wide, with its leading and
    // trailing blanks skipped.
    const int record = s.scratchBase + 1;
    int at = 0, end = s.lineWidth - 1;
    while (at < s.lineWidth && s.at(record + at) == blank) ++at;
    while (end >= at && s.at(record + end) == blank) --end;
    const bool back = at < end && s.at(record + at) == '-';
    at += back;
    // A '/' needs at least one character after it: a row that is blank, or that ends at the '/',
    // gives nothing.
    if (at >= end || s.at(record + at) != '/') return std::nullopt;
    std::string pattern;
    // Blanks inside the pattern are kept; e.g. "-/to do" gives "to do", going up.
    for (int i = at + 1; i <= end; ++i) pattern += static_cast<char>(s.at(record + i));
    return FindCommand{pattern, back ? -1 : 1};
}

bool runsCommand(std::uint16_t key, const editor::Session& s) {
    // In TABS mode neither key runs a command.
    return !s.tabsMode && (key == k::f10 || (key == k::enter && s.commandMode));
}

bool editorFinds(const editor::Session& s, const FindCommand& find) {
    // On the command row the text cursor is the saved one, turned into an offset: screenTop, plus
    // its row within the window times lineWidth, plus its column within the window.
    const int cursor = s.commandMode ? s.screenTop + (s.savedCursor.row - s.windowTop) * s.lineWidth +
                                           (s.savedCursor.col - s.windowLeft)
                                     : s.cursorPtr;
    const int first = s.textBase + s.lineWidth, last = s.textEnd - s.lineWidth;
    const auto length = static_cast<int>(find.pattern.size());
    const auto occurs = [&](int p) {  // as the editor compares, past record ends too
        for (int i = 0; i < length; ++i)
            if (!matches(s.at(p + i), static_cast<std::uint8_t>(find.pattern[static_cast<std::size_t>(i)])))
                return false;
        return true;
    };
    if (find.direction > 0) {
        // Going down starts one past the cursor, so a match at the cursor itself is passed over.
        for (int p = std::max(cursor + 1, first); p <= last; ++p)
            if (occurs(p)) return true;
    } else {
        // Going up, p is where a match would end, so the match is tested from p - length + 1; e.g.
        // a cursor at 100 and a pattern of 3 test 97 first.
        for (int p = std::min(cursor - 1, last); p >= first; --p)
            if (occurs(p - length + 1)) return true;
    }
    return false;
}

std::optional<std::size_t> lineHolding(const std::string& text, const std::string& pattern, int direction) {
    std::optional<std::size_t> found;
    std::size_t line = 1;
    // A line ends at CR, LF or CRLF, and CRLF counts as one line end; a final line end starts no
    // empty line, and empty text gives nothing. Going up, each later hit overwrites found, which
    // leaves the last one.
    for (std::size_t begin = 0; begin < text.size(); ++line) {
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos) end = text.size();
        if (lineHolds(std::string_view(text).substr(begin, end - begin), pattern)) {
            found = line;
            if (direction > 0) return found;
        }
        begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return found;
}

std::vector<std::uint16_t> findKeys(const FindCommand& find, std::uint16_t key) {
    std::vector<std::uint16_t> keys{k::esc, k::home, k::alt('e')};
    if (find.direction < 0) keys.push_back(launch::typedKey('-'));
    keys.push_back(launch::typedKey('/'));
    // The pattern is typed as though graphic mode were off, so each byte from 0x80 goes between
    // two Alt-G.
    typeBytes(find.pattern, false, keys);
    keys.push_back(key);
    return keys;
}

bool textHolds(const editor::Session& s, const std::string& pattern) {
    // The view runs from one line past textBase through textEnd - lineWidth; e.g. textBase 1000,
    // lineWidth 80 and textEnd 1500 give 341 bytes, from 1080 to 1420.
    const std::string_view text(reinterpret_cast<const char*>(&s.at(s.textBase + s.lineWidth)),
                                static_cast<std::size_t>(s.textEnd - s.lineWidth * 2 - s.textBase + 1));
    for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at)
        if (occursAt(text, at, pattern)) return true;
    return false;
}

bool textBeginsWith(const editor::Session& s, const std::string& pattern) {
    const std::string_view text(reinterpret_cast<const char*>(&s.at(s.textBase + s.lineWidth)),
                                static_cast<std::size_t>(s.lineWidth));
    return occursAt(text, 0, pattern);
}

std::string FindOptions::label() const {
    if (!any()) return {};
    // E.g. both options give " [match case, whole words]", and whole words alone gives " [whole
    // words]".
    return std::string(" [") + (matchCase ? "match case" : "") + (matchCase && wholeWords ? ", " : "") +
           (wholeWords ? "whole words" : "") + "]";
}

bool matchAtCursor(const editor::Session& s, const std::string& pattern, FindOptions options) {
    const int rowEnd = s.lineStart + s.lineWidth, end = s.cursorPtr + static_cast<int>(pattern.size());
    // There is no match on the command row, in TABS mode, or where the pattern would run past the
    // cursor's row.
    if (s.commandMode || s.tabsMode || end > rowEnd) return false;
    const std::string_view row(reinterpret_cast<const char*>(&s.at(s.cursorPtr)),
                               static_cast<std::size_t>(rowEnd - s.cursorPtr));
    // Match case further asks for the exact bytes, on top of the editor's match in either case.
    if (!occursAt(row, 0, pattern) || (options.matchCase && !row.starts_with(pattern))) return false;
    // A letter, a digit, an underscore or a character beyond ASCII goes on a word.
    const auto inWord = [&s](int at) {
        const std::uint8_t c = s.at(at);
        return std::isalnum(c) || c == '_' || c >= 0x80;
    };
    if (!options.wholeWords) return true;
    // Whole words asks for the row's start or a non-word byte before the match and the row's end
    // or a non-word byte after it; e.g. "cat" at the cursor in "concat" fails on the 'n'.
    const bool beginsWord = s.cursorPtr == s.lineStart || !inWord(s.cursorPtr - 1);
    return beginsWord && (end == rowEnd || !inWord(end));
}

std::vector<std::uint16_t> replaceKeys(const editor::Session& s, const std::string& pattern, const std::string& with) {
    // Del is pressed once for each byte of the pattern; in overtype mode Ins goes on before the
    // typing and off after it.
    std::vector<std::uint16_t> keys(pattern.size(), k::del);
    if (!s.insertMode) keys.push_back(k::ins);
    typeBytes(with, s.graphicMode, keys);
    if (!s.insertMode) keys.push_back(k::ins);
    return keys;
}

// The question as the message row shows it: the text's characters in UTF-8.
std::string TextQuestion::question() const {
    std::string shown = prompt_;
    // The options' label goes in just before the prompt's first ':', or at its end when it has
    // none.
    if (options_) shown.insert(std::min(shown.find(':'), shown.size()), options_->label());
    for (const char c : text_) shown += pc::utf8(characters_->characterOf(static_cast<std::uint8_t>(c)));
    return shown;
}

std::string TextQuestion::ask(std::string prompt, std::string offered, const staging::CharacterMap& characters,
                              bool mayBeEmpty, FindOptions* options) {
    asking_ = true;
    options_ = options;
    characters_ = &characters;
    prompt_ = std::move(prompt);
    text_ = std::move(offered);
    // An offered text is wiped by the first typed key or Backspace; an empty offer has nothing to
    // wipe.
    offered_ = !text_.empty();
    mayBeEmpty_ = mayBeEmpty;
    return question();
}

TextQuestion::Answer TextQuestion::take(std::uint16_t key, std::string& shown) {
    if (options_ && (key == k::alt('c') || key == k::alt('w'))) {
        // Alt-C and Alt-W toggle the caller's options in place, and the question goes on.
        bool& option = key == k::alt('c') ? options_->matchCase : options_->wholeWords;
        option = !option;
        shown = question();
        return {true, std::nullopt};
    }
    const auto c = static_cast<std::uint8_t>(key & 0xFF);
    // A key counts as typed by its low byte alone: 0x20 and above, but not 0x7F.
    const bool typed = c >= 0x20 && c != 0x7F && key != k::esc && key != k::enter && key != k::backspace;
    if (typed || key == k::backspace) {
        if (std::exchange(offered_, false)) text_.clear();  // what is typed takes the offered text's place
        if (typed) text_ += static_cast<char>(c);
        // Backspace on an empty text changes nothing but is still taken.
        if (!typed && !text_.empty()) text_.pop_back();
        shown = question();
        return {true, std::nullopt};
    }
    asking_ = false;
    shown.clear();
    // Enter on an empty text that may not be empty ends the question unanswered but taken. Any key
    // other than Enter or Esc ends it untaken, so that key goes to the editor.
    if (key != k::enter || (text_.empty() && !mayBeEmpty_)) return {key == k::enter || key == k::esc, std::nullopt};
    return {true, text_};
}

}  // namespace line_keys
