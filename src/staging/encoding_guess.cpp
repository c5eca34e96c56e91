/*
 * Guesses which one-byte character set a file's bytes are in. guessedCharset applies the code page
 * 437 rule first. Otherwise it asks uchardet, keeping the answer only when it names Windows-1252,
 * ISO-8859-1 or IBM437, and falls back to Latin-1. A Latin-1 answer becomes Windows-1252 where any
 * byte of 0x80-0x9F appears.
 */
#include "staging/encoding_guess.h"

#include <uchardet/uchardet.h>

#include <memory>
#include <optional>
#include <string>

namespace staging {

namespace {

bool isBoxDrawing(unsigned char b) { return b >= 0xB0 && b <= 0xDF; }

// A PC's own text: most lines end with CR LF, and most bytes beyond ASCII draw boxes.
bool looksLikeCodePage437(std::string_view bytes) {
    std::size_t crlf = 0, lf = 0, high = 0, boxes = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto b = static_cast<unsigned char>(bytes[at]);
        // A LF right after a CR counts as CR LF, otherwise as a lone LF; a lone CR counts as
        // neither.
        if (b == '\n') (at > 0 && bytes[at - 1] == '\r' ? crlf : lf) += 1;
        high += b >= 0x80;
        boxes += isBoxDrawing(b);
    }
    // Both tests need strict majorities: 10 bytes beyond ASCII need 6 box-drawing ones, and text
    // with no byte beyond ASCII never passes.
    return crlf > lf && boxes * 2 > high;
}

bool holdsWindowsOnlyBytes(std::string_view bytes) {
    for (const char c : bytes)
        if (const auto b = static_cast<unsigned char>(c); b >= 0x80 && b < 0xA0) return true;
    return false;
}

// What the detector names, among the one-byte encodings read here.
std::optional<Charset> detected(std::string_view bytes) {
    const std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    // A detector that cannot be made or fed gives nothing, and guessedCharset then takes Latin-1.
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return std::nullopt;
    uchardet_data_end(detector.get());
    const std::string name = uchardet_get_charset(detector.get());
    if (name == "WINDOWS-1252") return Charset::windows1252;
    if (name == "ISO-8859-1") return Charset::latin1;
    if (name == "IBM437") return Charset::cp437;
    return std::nullopt;
}

}  // namespace

Charset guessedCharset(std::string_view bytes) {
    if (looksLikeCodePage437(bytes)) return Charset::cp437;
    const Charset guess = detected(bytes).value_or(Charset::latin1);
    return guess == Charset::latin1 && holdsWindowsOnlyBytes(bytes) ? Charset::windows1252 : guess;
}

}  // namespace staging
