/*
 * Converts file bytes to the editor's CP437, CR LF form and back, using iconv. stageText decides
 * the line ends and whether the file is UTF-8, and records both in StagedText. editorForm and
 * fileForm then read that record to convert each way.
 */
#include "files/text_form.h"

#include <iconv.h>

#include <algorithm>

#include "files/host_io.h"

namespace app {

namespace {

// Converts between character sets with iconv; nothing when a character has no
// place in the target set or the input is not valid in the source set.
std::optional<std::string> convert(const std::string& text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw HostFileError{std::string("cannot convert from ") + from + " to " + to};
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &outAt, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string replaceAll(const std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    std::size_t at = 0;
    // Copies the text between matches, each followed by the replacement; replacing CR LF with LF
    // in a CR LF b gives a LF b.
    for (std::size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) out += text.substr(at, hit - at) + to;
    return out + text.substr(at);
}

}  // namespace

StagedText stageText(const std::string& name, const std::string& fileBytes, bool exists, Encoding encoding,
                     std::optional<LineEnds> eol, bool utf8Locale) {
    if (const std::size_t nul = fileBytes.find('\0'); nul != std::string::npos)
        throw HostFileError{name + ": binary file: NUL at byte " + std::to_string(nul)};
    StagedText staged;
    // Given line ends win; otherwise a single CR LF anywhere makes the whole file CR LF.
    staged.lineEnds = eol ? *eol : fileBytes.find("\r\n") != std::string::npos ? LineEnds::crlf : LineEnds::lf;
    const bool ascii = isAscii(fileBytes);
    // Converting UTF-8 to UTF-8 fails on invalid input, so it serves as a validity test.
    const bool validUtf8 = ascii || convert(fileBytes, "UTF-8", "UTF-8").has_value();
    // Example: in automatic mode a UTF-8 é is non-ASCII and valid, and CP437 has é, so the file is
    // staged as UTF-8; a character CP437 lacks is refused instead.
    if (encoding == Encoding::utf8 || (encoding == Encoding::automatic && !ascii && validUtf8)) {
        if (!validUtf8) throw HostFileError{name + ": not valid UTF-8 (use --encoding cp437 to edit its bytes)"};
        if (!convert(fileBytes, "CP437", "UTF-8"))
            throw HostFileError{name + ": holds characters that code page 437 cannot show; "
                                       "left untouched (use --encoding cp437 to edit its bytes)"};
        staged.utf8 = true;
    }
    // A file that does not exist yet is treated here like an ASCII one; with Encoding::cp437
    // neither branch sets utf8, so only the line ends are changed.
    if (encoding == Encoding::automatic && (ascii || !exists) && utf8Locale) staged.utf8 = true;
    staged.bytes = editorForm(fileBytes, staged);
    return staged;
}

std::string editorForm(const std::string& fileBytes, const StagedText& staged) {
    std::string bytes = fileBytes;
    if (staged.utf8) bytes = convert(bytes, "CP437", "UTF-8").value_or(bytes);
    // CR LF is first made LF so that existing pairs are not doubled; a mixed a CR LF b LF becomes
    // a CR LF b CR LF.
    return replaceAll(replaceAll(bytes, "\r\n", "\n"), "\n", "\r\n");
}

std::optional<std::string> cp437FromUtf8(const std::string& text) { return convert(text, "CP437", "UTF-8"); }

std::string fileForm(const std::string& filed, const StagedText& staged) {
    // For an LF file every CR LF goes back to LF; a CR LF file keeps the ends as the editor filed
    // them.
    std::string text = staged.lineEnds == LineEnds::lf ? replaceAll(filed, "\r\n", "\n") : filed;
    if (!staged.utf8) return text;
    auto utf8 = convert(text, "UTF-8", "CP437");
    if (!utf8) throw HostFileError{"the edited text cannot be converted back to UTF-8"};
    return *utf8;
}

}  // namespace app
