#include "line_keys/find_across.h"

#include <algorithm>
#include <string_view>

#include "console/key_words.h"
#include "launch/key_script.h"
#include "pc/text_bytes.h"

namespace line_keys {

namespace {

namespace k = console::keys;

using pc::bytes::blank;

// Equal, or different only in bit 0x20: the editor's match, which takes a
// letter in either case.
bool matches(std::uint8_t text, std::uint8_t pattern) { return text == pattern || (text ^ pattern) == 0x20; }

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

}  // namespace

std::optional<FindCommand> findOnCommandRow(const editor::Session& s) {
    const int record = s.scratchBase + 1;
    int at = 0, end = s.lineWidth - 1;
    while (at < s.lineWidth && s.at(record + at) == blank) ++at;
    while (end >= at && s.at(record + end) == blank) --end;
    const bool back = at < end && s.at(record + at) == '-';
    at += back;
    if (at >= end || s.at(record + at) != '/') return std::nullopt;
    std::string pattern;
    for (int i = at + 1; i <= end; ++i) pattern += static_cast<char>(s.at(record + i));
    return FindCommand{pattern, back ? -1 : 1};
}

bool runsCommand(std::uint16_t key, const editor::Session& s) {
    return !s.tabsMode && (key == k::f10 || (key == k::enter && s.commandMode));
}

bool editorFinds(const editor::Session& s, const FindCommand& find) {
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
        for (int p = std::max(cursor + 1, first); p <= last; ++p)
            if (occurs(p)) return true;
    } else {
        for (int p = std::min(cursor - 1, last); p >= first; --p)
            if (occurs(p - length + 1)) return true;
    }
    return false;
}

std::optional<std::size_t> lineHolding(const std::string& text, const std::string& pattern, int direction) {
    std::optional<std::size_t> found;
    std::size_t line = 1;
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
    for (const char c : find.pattern) keys.push_back(launch::typedKey(static_cast<std::uint8_t>(c)));
    keys.push_back(key);
    return keys;
}

}  // namespace line_keys
