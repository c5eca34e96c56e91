/*
 * Turns pasted UTF-8 text into staged lines of shown bytes, each byte tied through pieceOf to the
 * piece of pasted bytes it stands for. stagePaste walks the text and feeds PasteStager, which
 * always holds an open line, and done() then trims a trailing empty line.
 */
#include "origins/staged_paste.h"

#include "origins/text_form.h"

namespace origins {

namespace {

constexpr int tabWidth = 8;

class PasteStager {
public:
    explicit PasteStager(bool utf8) : utf8_(utf8) { newLine(); }

    void newLine() {
        paste_.lines.emplace_back();
        paste_.pieceOf.emplace_back();
    }
    // One pasted character, typed as `shown` in `count` bytes.
    void add(std::string bytes, char shown, std::size_t count) {
        const auto piece = static_cast<std::uint32_t>(paste_.pieces.size());
        paste_.pieces.push_back({std::move(bytes)});
        paste_.lines.back().append(count, shown);
        paste_.pieceOf.back().insert(paste_.pieceOf.back().end(), count, piece);
    }
    // A character beyond ASCII: its code page 437 byte, else the placeholder in a UTF-8 file.
    bool addCharacter(const std::string& character) {
        const std::optional<std::string> cp437 = cp437FromUtf8(character);
        const bool kept = cp437 && cp437->size() == 1;
        if (!kept && !utf8_) return false;
        const char shown = kept ? (*cp437)[0] : static_cast<char>(placeholder);
        add(utf8_ ? character : std::string(1, shown), shown, 1);
        return true;
    }
    // A tab shows as blanks up to the next multiple of 8 columns, all tied to one piece: at column
    // 13 it adds 8 - 13 % 8 = 3 blanks.
    void addTab() { add("\t", ' ', tabWidth - paste_.lines.back().size() % tabWidth); }

    StagedPaste done() {
        // A paste that ends in a line end leaves an empty last line, dropped unless it is the only
        // line.
        if (paste_.lines.size() > 1 && paste_.lines.back().empty()) {
            paste_.lines.pop_back();
            paste_.pieceOf.pop_back();
        }
        return std::move(paste_);
    }

private:
    bool utf8_;
    StagedPaste paste_;
};

}  // namespace

std::optional<StagedPaste> stagePaste(const std::string& pasted, bool utf8) {
    if (!isUtf8(pasted)) return std::nullopt;
    PasteStager out(utf8);
    for (std::size_t i = 0; i < pasted.size();) {
        const char c = pasted[i];
        if (c == '\r' || c == '\n') {
            // \r\n counts as one line end; a lone \r or \n each starts a new line.
            i += c == '\r' && pasted.compare(i, 2, "\r\n") == 0 ? 2 : 1;
            out.newLine();
        } else if (c == '\t') {
            out.addTab();
            ++i;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            out.add(std::string(1, c), c, 1);
            ++i;
        } else {
            const std::size_t n = utf8Length(static_cast<unsigned char>(c));
            // In a file that isn't UTF-8, a character with no single code page 437 byte rejects
            // the whole paste.
            if (!out.addCharacter(pasted.substr(i, n))) return std::nullopt;
            i += n;
        }
    }
    StagedPaste paste = out.done();
    paste.hasLineEnd = pasted.find_first_of("\r\n") != std::string::npos;
    return paste;
}

}  // namespace origins
