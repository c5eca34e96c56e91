// The host side's text handling on any file: the conversion to the editor's
// form (line ends, UTF-8, Latin-1 and code page 437, tabs) and back, and the rebuild from the
// origin shadow: a file filed with no edit comes back whole.
//
// The input, as FuzzedDataProvider reads it: from the end, the encoding, whether
// tabs are given as blanks, the locale, the line-end option, the flow option
// and the window; the rest is the file.
#include <fuzzer/FuzzedDataProvider.h>

#include <set>

#include "disk/host_io.h"
#include "editing/shadow_at_key_waits.h"
#include "fuzz_support.h"
#include "origins/origin_shadow.h"
#include "origins/rebuild.h"
#include "staging/text_form.h"
#include "startup/protocol_words.h"

namespace {

constexpr std::uint16_t f9 = 0x4300;
constexpr std::uint16_t optionWords[] = {0x0700, 0x0710, 0x0708};  // flow option 0, 2 and 1
constexpr startup::WindowRect windows[] = {{0, 0, 24, 79}, {0, 0, 24, 19}, {3, 10, 12, 49}};

// Every line end of the editor's form is CR LF.
bool crlfOnly(const std::string& text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        if (at == 0 || text[at - 1] != '\r') return false;
    }
    return true;
}

// One line-end convention throughout: LF, CR LF or CR alone.
bool uniformLineEnds(const std::string& file, const staging::StagedText& staged) {
    std::set<std::string> kinds;
    for (std::size_t k = 0; k < staged.pieceCount(); ++k)
        if (const staging::Piece p = staged.piece(k); p.lineEnd) kinds.insert(file.substr(p.begin, p.length));
    return kinds.size() <= 1;
}

// What the editor files for the staged text with F9 as the only key, as ched
// receives it: run from the drive with its result record, the padding removed.
std::optional<std::string> filedUnedited(const staging::StagedText& staged, std::uint16_t optionWord,
                                         startup::WindowRect w, origins::OriginShadow& shadow) {
    fuzz::writeDriveFile("FILE.TXT", staged.bytes);
    const launch::TailRequest request{"FILE.TXT", optionWord, startup::Corner{w.top + 1, w.left + 1}.word(),
                                      startup::Corner{w.bottom + 1, w.right + 1}.word()};
    editing::ShadowAtKeyWaits atKeyWaits(shadow);
    const launch::EditorRun run = fuzz::runFromDrive(request, {f9}, &atKeyWaits, &shadow);
    if (!run.result || run.result->status % 100 != 1) return std::nullopt;  // too big for the buffer
    fuzz::checkFiledText(run);
    std::string text(run.text.begin(), run.text.end());
    while (!text.empty() && text.back() == '\x1A') text.pop_back();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto encoding = static_cast<staging::Encoding>(input.ConsumeIntegralInRange(0, 4));
    const int tabWidth = input.ConsumeBool() ? 8 : 0;  // tabs given as blanks, as ched FILE's ready start gives them
    const bool utf8Locale = input.ConsumeBool();
    const int eolChoice = input.ConsumeIntegralInRange(0, 2);
    const std::optional<staging::LineEnds> eol =
        eolChoice == 0 ? std::nullopt : std::optional(eolChoice == 1 ? staging::LineEnds::lf : staging::LineEnds::crlf);
    const std::uint16_t optionWord = input.PickValueInArray(optionWords);
    const startup::WindowRect window = input.PickValueInArray(windows);
    const std::string file = input.ConsumeRemainingBytesAsString();

    staging::StagedText staged;
    try {
        staged = staging::stageText("f", file, encoding, eol, utf8Locale, tabWidth);
    } catch (const disk::HostFileError&) {
        if (file.find('\0') == std::string::npos && encoding == staging::Encoding::cp437)
            fuzz::fail("a file without NUL refused as code page 437");
        return 0;
    }
    if (!crlfOnly(staged.bytes)) fuzz::fail("the editor's form has a line end other than CR LF");
    const bool placeholders = staged.charset() != staging::Charset::cp437 &&
                              staged.bytes.find(static_cast<char>(staging::placeholder)) != std::string::npos;
    const bool tabsAsBlanks = tabWidth > 0 && file.find('\t') != std::string::npos;
    if (!eol && !placeholders && !tabsAsBlanks && uniformLineEnds(file, staged) &&
        staging::fileForm(staged.bytes, staged) != file)
        fuzz::fail("the file's form of its editor's form is not the file");

    origins::OriginShadow shadow(staged);
    const std::optional<std::string> filed = filedUnedited(staged, optionWord, window, shadow);
    if (!filed) return 0;
    if (!shadow.followed()) fuzz::fail("the shadow did not follow the loaded text");
    const std::optional<origins::SavedText> rebuilt =
        origins::rebuildFile(file, staged, shadow.loadedImage(), shadow.lastImage(), *filed);
    if (!rebuilt) fuzz::fail("the image does not file as the editor filed it");
    if (rebuilt->bytes != file) fuzz::fail("an unedited file did not come back whole");
    return 0;
}
