#include "cli/toml_nesting.h"

#include <algorithm>

namespace cli {

namespace {

// Where the string opening at text[at] ends (its last quote), or where the
// scan gives up on it: the line's end for a one-line string, the text's end.
std::size_t stringEnd(std::string_view text, std::size_t at) {
    const char quote = text[at];
    const bool escapes = quote == '"';
    const bool multiLine = text.substr(at, 3) == std::string_view(quote == '"' ? "\"\"\"" : "'''");
    for (std::size_t i = at + (multiLine ? 3 : 1); i < text.size(); ++i) {
        if (escapes && text[i] == '\\') {
            ++i;
        } else if (!multiLine && text[i] == '\n') {
            return i - 1;
        } else if (text[i] == quote && (!multiLine || text.substr(i, 3) == text.substr(at, 3))) {
            if (!multiLine) return i;
            std::size_t run = 3;  // one or two quotes of the text may stand before the closing three
            while (run < 5 && i + run < text.size() && text[i + run] == quote) ++run;
            return i + run - 1;
        }
    }
    return text.size() - 1;
}

}  // namespace

std::optional<std::uint32_t> lineNestedDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t open = 0, dots = 0;
    std::uint32_t line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '#': i = std::min(text.find('\n', i), text.size()) - 1; break;
        case '"':
        case '\'': {
            const std::size_t end = stringEnd(text, i);
            line += static_cast<std::uint32_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                          text.begin() + static_cast<std::ptrdiff_t>(end) + 1, '\n'));
            i = end;
            break;
        }
        case '[':
        case '{': ++open; break;
        case ']':
        case '}': open -= open > 0; break;
        case '.': ++dots; break;
        case '\n':
            ++line;
            dots = 0;
            break;
        case '=':
        case ',': dots = 0; break;
        default: break;
        }
        if (open + dots > limit) return line;
    }
    return std::nullopt;
}

}  // namespace cli
