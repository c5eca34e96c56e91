/*
 * Turns pasted UTF-8 text into the bytes typed into the editor and the bytes the file keeps.
 * stagePaste feeds the paste through a PasteStager. Each character becomes one piece in its file
 * form, its typed bytes go on the current line, and pieceOf maps each typed byte back to its
 * piece. pasteGiving runs the other way: it decodes a line's file bytes and accepts them only if
 * staging gives the same bytes back.
 */
#include "staging/staged_paste.h"

#include <algorithm>

#include "pc/cp437.h"
#include "staging/text_form.h"

namespace staging {

namespace {

class PasteStager {
public:
    PasteStager(CharacterMap& characters, int tabWidth, std::size_t column)
        : characters_(characters), tabWidth_(tabWidth), column_(column) {
        newLine();
    }

    void newLine() {
        // Only the first line begins at the given column; every later line begins at its line's
        // start.
        if (!paste_.lines.empty()) column_ = 0;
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
    // A character beyond ASCII: typed as the code that stands for it (else
    // the placeholder), kept in the file's form; false when the file has none.
    bool addCharacter(const std::string& character) {
        const char32_t c = utf8Character(character);
        const std::optional<std::string> bytes = encodedIn(c, characters_.charset());
        if (!bytes) return false;
        add(*bytes, static_cast<char>(characters_.codeFor(c).value_or(placeholder)), 1);
        return true;
    }
    // Adds blanks up to the next stop, counted from where the line begins: with column_ 3, two
    // bytes typed and stops of 8, this gives 3 blanks, all one piece.
    void addTab() { add("\t", ' ', tabWidth_ - (column_ + paste_.lines.back().size()) % tabWidth_); }

    StagedPaste done() {
        // A final line end opens an empty line, which is dropped unless it is the only line.
        if (paste_.lines.size() > 1 && paste_.lines.back().empty()) {
            paste_.lines.pop_back();
            paste_.pieceOf.pop_back();
        }
        return std::move(paste_);
    }

private:
    CharacterMap& characters_;
    std::size_t tabWidth_;
    std::size_t column_;  // where the line being staged begins in the line it goes into
    StagedPaste paste_;
};

}  // namespace

std::optional<StagedPaste> stagePaste(const std::string& pasted, CharacterMap& characters, int tabWidth, int column) {
    if (!isUtf8(pasted)) return std::nullopt;
    const bool hasLineEnd = pasted.find_first_of("\r\n") != std::string::npos;
    PasteStager out(characters, tabWidth, hasLineEnd ? 0 : column);
    for (std::size_t i = 0; i < pasted.size();) {
        const char c = pasted[i];
        if (c == '\r' || c == '\n') {
            // CR LF is one line end, and so is a lone CR or LF.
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
            // The first character the file's set cannot keep refuses the whole paste; codes given
            // before it stay given.
            if (!out.addCharacter(pasted.substr(i, n))) return std::nullopt;
            i += n;
        }
    }
    StagedPaste paste = out.done();
    paste.hasLineEnd = hasLineEnd;
    paste.endsWithLineEnd = !pasted.empty() && (pasted.back() == '\r' || pasted.back() == '\n');
    return paste;
}

std::string pasteRefusal(Charset charset) {
    if (charset == Charset::utf8) return "The paste is not UTF-8 text";
    return "The paste holds characters " + std::string(charsetName(charset)) + " has not";
}

std::optional<std::string> pasteGiving(const std::string& bytes, CharacterMap& characters) {
    // A control byte but the tab is the editor's to show (a page mark's form feed): no paste types it.
    if (std::any_of(bytes.begin(), bytes.end(),
                    [](char c) { return c != '\t' && static_cast<unsigned char>(c) < 0x20; }))
        return std::nullopt;
    std::string text;
    if (characters.charset() == Charset::utf8) {
        text = bytes;
    } else {
        // Each byte becomes its character in the one-byte set. A UTF-8 file's bytes go in as they
        // are, and stagePaste refuses them if they are not UTF-8.
        for (const char c : bytes) text += pc::utf8(decodedByte(static_cast<std::uint8_t>(c), characters.charset()));
    }
    const std::optional<StagedPaste> paste = stagePaste(text, characters, 8);
    if (!paste || paste->hasLineEnd) return std::nullopt;
    std::string given;
    for (const PastedPiece& piece : paste->pieces) given += piece.bytes;
    // Any byte whose character encodes back as other bytes makes the two differ, and then no paste
    // can carry the line.
    if (given != bytes) return std::nullopt;
    return text;
}

}  // namespace staging
