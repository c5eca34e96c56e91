#include "staging/text_form.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "disk/host_io.h"
#include "pc/text_bytes.h"
#include "staging/encoding_guess.h"
#include "staging/row_breaks.h"

namespace staging {

namespace {

using pc::bytes::blank, pc::bytes::tab;
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The first byte from p on beyond ASCII, or end: eight bytes at a time while
// none has its high bit set, as most text is ASCII.
const char* firstBeyondAscii(const char* p, const char* end) {
    constexpr std::uint64_t highBits = 0x8080808080808080ull;
    for (std::uint64_t eight = 0; end - p >= 8; p += 8) {
        std::memcpy(&eight, p, 8);
        if ((eight & highBits) != 0) break;
    }
    while (p < end && static_cast<std::uint8_t>(*p) < 0x80) ++p;
    return p;
}

// Where the bytes from `at` on stop standing for themselves: at a line end,
// at a tab the editor is given as blanks, or in a converted file at a byte beyond ASCII.
std::size_t plainRunEnd(std::string_view file, std::size_t at, bool converted, bool tabsAsBlanks) {
    const char* const begin = file.data() + at;
    const char* end = file.data() + file.size();
    for (const char stop : {'\n', '\r', '\t', '\f'}) {
        if ((stop == '\t' || stop == '\f') && !tabsAsBlanks) continue;
        if (const void* found = std::memchr(begin, stop, static_cast<std::size_t>(end - begin)))
            end = static_cast<const char*>(found);
    }
    return static_cast<std::size_t>((converted ? firstBeyondAscii(begin, end) : end) - file.data());
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw disk::HostFileError{std::string("cannot convert from ") + from + " to " + to};
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The text in the target set; nothing when a character has no place there
    // or the input is not valid in the source set.
    std::optional<std::string> operator()(const std::string& text) const {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(text.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* outAt = out.data();
        std::size_t outLeft = out.size();
        if (iconv(cd_, &in, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t cd_;
};

bool isAscii(const std::string& text) {
    const char* end = text.data() + text.size();
    return firstBeyondAscii(text.data(), end) == end;
}

Charset decideCharset(const std::string& name, const std::string& fileBytes, Encoding encoding, bool utf8Locale) {
    switch (encoding) {
    case Encoding::latin1: return Charset::latin1;
    case Encoding::windows1252: return Charset::windows1252;
    case Encoding::cp437: return Charset::cp437;
    case Encoding::utf8:
    case Encoding::automatic: break;
    }
    const bool ascii = isAscii(fileBytes);
    if (encoding == Encoding::utf8 && !ascii && !isUtf8(fileBytes))
        throw disk::HostFileError{name + ": not valid UTF-8 (use --encoding to name its encoding)"};
    if (encoding == Encoding::utf8 || (!ascii && isUtf8(fileBytes))) return Charset::utf8;
    if (!ascii) return guessedCharset(fileBytes);
    return utf8Locale ? Charset::utf8 : Charset::cp437;
}

// Cuts the file into the pieces the editor's bytes stand for, counting those
// bytes: the bytes themselves are made from the pieces where they are needed.
class PieceWriter {
public:
    PieceWriter(const std::string& file, StagedText& staged, int tabWidth)
        : file_(file), staged_(staged), tabWidth_(tabWidth) {
        // A run of the line's own bytes and one of its end for each line, and
        // two for each tab given as blanks: room for them at once, where
        // growing by doubling would take nearly three times as much.
        const std::size_t lineEnds = std::max(occurrences(file, '\r'), occurrences(file, '\n'));
        staged.reserveRuns(2 * (lineEnds + (tabWidth > 0 ? occurrences(file, '\t') : 0)) + 2);
    }

    void add(std::size_t begin, std::size_t end, std::uint8_t shown, bool lineEnd) {
        const std::uint8_t editorBytes = lineEnd ? 2 : 1;
        at_ += editorBytes;
        if (lineEnd) lineBegin_ = at_;
        staged_.addPiece({static_cast<std::uint32_t>(begin), static_cast<std::uint8_t>(end - begin),
                          lineEnd || shown == tab ? blank : shown, lineEnd},
                         editorBytes);
    }

    // A tab as the blanks up to the next stop, counted in the line's editor
    // bytes from its start, as a terminal shows it.
    void addTab(std::size_t at) {
        const auto blanks = static_cast<std::uint8_t>(tabWidth_ - (at_ - lineBegin_) % tabWidth_);
        at_ += blanks;
        staged_.addPiece({static_cast<std::uint32_t>(at), 1, blank, false}, blanks);
    }

    // A page mark's form feed (and the BEL after it): the editor shows the
    // mark on a row of its own, so the tabs after it count their stops from it.
    std::size_t addPageMark(std::size_t at) {
        const std::size_t end = at + (at + 1 < file_.size() && file_[at + 1] == '\a' ? 2 : 1);
        at_ += end - at;
        staged_.addOwnBytes(static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at));
        lineBegin_ = at_;
        return end;
    }

    // A blank the editor is given as a lone LF, which ends its row there.
    void addRowBreak(std::size_t at) {
        ++at_;
        staged_.addPiece({static_cast<std::uint32_t>(at), 1, rowBreak, false}, 1);
    }

    // A piece of the file the editor is not given.
    void addUnseen(std::size_t begin, std::size_t end) {
        staged_.addPiece({static_cast<std::uint32_t>(begin), static_cast<std::uint8_t>(end - begin), blank, false}, 0);
    }

    // The file bytes from begin on that each stand for themselves, a piece
    // each, up to a line end (or in UTF-8 a character beyond ASCII), or to
    // `limit` at the most; returns where it stopped.
    std::size_t addAsTheyStand(std::size_t begin, std::size_t limit) {
        const std::size_t at =
            std::min(plainRunEnd(file_, begin, staged_.charset() != Charset::cp437, tabWidth_ > 0), limit);
        at_ += at - begin;
        staged_.addOwnBytes(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(at - begin));
        return at;
    }

private:
    const std::string& file_;
    StagedText& staged_;
    int tabWidth_;
    std::size_t at_ = 0, lineBegin_ = 0;  // editor bytes so far, and before the line
};

// Cuts the file into pieces; returns how many line ends of each kind it met.
std::array<int, 3> cutPieces(const std::string& file, StagedText& staged, int tabWidth, int rowWidth) {
    PieceWriter out(file, staged, tabWidth);
    const bool utf8 = staged.charset() == Charset::utf8;
    const std::vector<std::size_t> breaks = rowBreaks(file, rowWidth, tabWidth, utf8);
    auto nextBreak = breaks.begin();
    std::array<int, 3> lineEnds{};
    std::size_t i = 0;
    if (utf8 && file.starts_with(byteOrderMark)) {  // the file's, not its first line's: no cell
        out.addUnseen(0, byteOrderMark.size());
        staged.byteOrderMark = true;
        i = byteOrderMark.size();
    }
    while (i < file.size()) {
        i = out.addAsTheyStand(i, nextBreak == breaks.end() ? file.size() : *nextBreak);
        if (i == file.size()) break;
        const auto c = static_cast<unsigned char>(file[i]);
        if (nextBreak != breaks.end() && i == *nextBreak) {
            out.addRowBreak(i++);
            ++nextBreak;
        } else if (c == '\r' || c == '\n') {
            const bool crlf = c == '\r' && i + 1 < file.size() && file[i + 1] == '\n';
            ++lineEnds[static_cast<std::size_t>(crlf ? LineEnds::crlf : c == '\r' ? LineEnds::cr : LineEnds::lf)];
            out.add(i, i + 1 + crlf, c, true);
            i += 1 + crlf;
        } else if (c == tab) {
            out.addTab(i++);
        } else if (c == '\f') {
            i = out.addPageMark(i);
        } else {  // a character beyond ASCII, given the code that stands for it
            const std::size_t n = utf8 ? std::min(utf8Length(c), file.size() - i) : 1;
            const char32_t character =
                utf8 ? utf8Character(std::string_view(file).substr(i, n)) : decodedByte(c, staged.charset());
            out.add(i, i + n, staged.characters->codeFor(character).value_or(placeholder), false);
            i += n;
        }
    }
    return lineEnds;
}

// The most common line end; LF when there is none.
LineEnds commonLineEnd(const std::array<int, 3>& count) {
    return static_cast<LineEnds>(std::max_element(count.begin(), count.end()) - count.begin());
}

// True when more indented lines begin with a tab than with a blank.
bool indentedWithTabs(const std::string& file) {
    int tabs = 0, blanks = 0;
    for (std::size_t at = 0; at < file.size();) {
        tabs += file[at] == '\t';
        blanks += file[at] == ' ';
        const std::size_t lineFeed = file.find('\n', at);
        if (lineFeed == std::string::npos) break;
        at = lineFeed + 1;
    }
    return tabs > blanks;
}

}  // namespace

std::size_t occurrences(std::string_view text, char c) {
    std::size_t n = 0;
    for (const char *p = text.data(), *end = p + text.size();; ++p, ++n) {
        p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
        if (p == nullptr) return n;
    }
}

std::size_t utf8Length(unsigned char lead) { return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

bool isUtf8(const std::string& text) { return Converter("UTF-8", "UTF-8")(text).has_value(); }

StagedText stageText(const std::string& name, const std::string& fileBytes, Encoding encoding,
                     std::optional<LineEnds> eol, bool utf8Locale, int tabWidth, int rowWidth, std::size_t heldUpTo,
                     std::shared_ptr<CharacterMap> characters) {
    if (const std::size_t nul = fileBytes.find('\0'); nul != std::string::npos)
        throw disk::HostFileError{name + ": binary file: NUL at byte " + std::to_string(nul)};
    const bool ownMap = !characters;
    StagedText staged;
    staged.characters =
        ownMap ? std::make_shared<CharacterMap>(decideCharset(name, fileBytes, encoding, utf8Locale)) : characters;
    staged.beyondAscii = !isAscii(fileBytes);
    const std::array<int, 3> lineEnds = cutPieces(fileBytes, staged, tabWidth, rowWidth);
    if (staged.size() <= heldUpTo)
        staged.bytes = staged.editorBytes(fileBytes, 0, staged.pieceCount());
    else
        staged.holdNoBytes(fileBytes);
    staged.lineEnds = eol ? *eol : commonLineEnd(lineEnds);
    staged.tabIndented = indentedWithTabs(fileBytes);
    staged.tabWidth = tabWidth;
    if (ownMap) staged.characters->takeGiven();  // the file's own: its copy in a journal gives them again
    return staged;
}

std::string lineEndOf(const StagedText& staged) {
    switch (staged.lineEnds) {
    case LineEnds::crlf: return "\r\n";
    case LineEnds::cr: return "\r";
    case LineEnds::lf: break;
    }
    return "\n";
}

namespace {

std::optional<std::string> typedIn(std::uint8_t c, const CharacterMap& characters) {
    if (characters.charset() == Charset::cp437 || c < 0x80) return std::string(1, static_cast<char>(c));
    return encodedIn(characters.characterOf(c), characters.charset());
}

}  // namespace

std::string typedForm(std::uint8_t c, const StagedText& staged) {
    return typedIn(c, *staged.characters).value_or(std::string(1, static_cast<char>(c)));
}

std::string characterRefusal(char32_t c, Charset charset) {
    return messageForm(c) + ": not in " + std::string(charsetName(charset));
}

bool typedSavable(std::uint8_t c, const CharacterMap& characters) { return typedIn(c, characters).has_value(); }

char32_t utf8Character(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = utf8Length(lead);
    if (lead < 0x80 || length > bytes.size()) return lead;
    char32_t c = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    return c;
}

std::string howRead(const StagedText& staged) {
    if (!staged.beyondAscii || staged.charset() == Charset::utf8) return {};
    if (staged.charset() == Charset::cp437) return "bytes as code page 437";
    return std::string(charsetName(staged.charset()));
}

std::string fileForm(const std::string& filed, const StagedText& staged) {
    std::string out(staged.byteOrderMark ? byteOrderMark : "");
    for (std::size_t i = 0; i < filed.size(); ++i) {
        if (filed.compare(i, 2, "\r\n") == 0) {
            out += lineEndOf(staged);
            ++i;
        } else {
            out += typedForm(static_cast<std::uint8_t>(filed[i]), staged);
        }
    }
    return out;
}

}  // namespace staging
