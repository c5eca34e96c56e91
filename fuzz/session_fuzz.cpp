// The editing session on any window, option word, text and keys: the editor
// runs in process on a fresh emulated PC, its invariants are checked before
// every key, and a filed text is checked for its padding and result record.
// Where the text's lines end as the editor's do (CR LF, no NUL), ched FILE's
// own session runs it, read as the PC's bytes or (three inputs in four) as
// UTF-8, Latin-1 or Windows-1252 (for half the inputs giving the keys that
// take lines where they take whole lines), the origin shadow follows it (the
// image it keeps is checked against the session's at every key), and the
// file rebuilt from the image must hold every line the keys never touched,
// and, loaded again, read as every line the editor filed (without page marks,
// flowed paragraphs or control characters, which load otherwise). With the
// whole-line keys, no reformat and no page marks, the file's characters in
// each line keep their order (the tabs of most of them given as blanks). Where the keys only type, move and
// make lines, the rebuilt file has the text's line ends and one for each line
// a key made. For a third of the inputs, at the first F9 the key loop reads,
// a save that goes on from that key wait (as Ctrl-S saves) must save what a
// run of every key saves.
//
// The input, as FuzzedDataProvider reads it: from the end, the window's top,
// left, bottom and right (one byte each) and the option word; from the front,
// the text (backslash-escaped, ended by a backslash and any other byte); the
// rest is keys, one byte each (see keyOf). F9 follows the last key.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "console/key_words.h"
#include "disk/host_io.h"
#include "editing/edit_session.h"
#include "fuzz_support.h"
#include "key_loop/invariants.h"
#include "launch/key_script.h"
#include "line_keys/find_across.h"
#include "line_keys/ready_keys.h"
#include "line_keys/whole_line_keys.h"
#include "origins/origin_shadow.h"
#include "origins/rebuild.h"
#include "saved_checks/filed_lines.h"
#include "saved_checks/untouched_lines.h"
#include "startup/invocation.h"

namespace {

using console::keys::f4, console::keys::f9, console::keys::ctrlBreak;
constexpr std::uint16_t ctrlD = console::keys::ctrl('d'), ctrlR = console::keys::ctrl('r');
constexpr std::uint8_t typeCharacter = 0x80, rawKeyWord = 0x81;

// The keys a byte can pick: the key table's, those the key loop handles itself,
// Ctrl-D, which only the paging prompt knows, and the word deletions and
// Ctrl-R of ched FILE's ready start.
std::array<std::uint16_t, key_loop::keyTableSize + 7> pickableKeys() {
    std::array<std::uint16_t, key_loop::keyTableSize + 7> keys{};
    for (int i = 0; i < key_loop::keyTableSize; ++i) keys[static_cast<std::size_t>(i)] = key_loop::keyTable[i].keyWord;
    const std::uint16_t more[] = {f4,   f9, ctrlBreak, ctrlD, console::keys::ctrlBackspace, console::keys::ctrlDel,
                                  ctrlR};
    std::copy(std::begin(more), std::end(more), keys.begin() + key_loop::keyTableSize);
    return keys;
}

// Printable ASCII types itself; 0x80 and a byte types that character code;
// 0x81 and two bytes is that key word; any other byte picks a key.
std::vector<std::uint16_t> keyWords(const std::vector<std::uint8_t>& bytes) {
    static const auto pickable = pickableKeys();
    std::vector<std::uint16_t> keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        if (b >= 0x20 && b <= 0x7E) {
            keys.push_back(launch::typedKey(b));
        } else if (b == typeCharacter && i + 1 < bytes.size()) {
            keys.push_back(launch::typedKey(bytes[++i]));
        } else if (b == rawKeyWord && i + 2 < bytes.size()) {
            keys.push_back(static_cast<std::uint16_t>(bytes[i + 1] | bytes[i + 2] << 8));
            i += 2;
        } else {
            keys.push_back(pickable[b % pickable.size()]);
        }
    }
    keys.push_back(f9);
    return keys;
}

// Ctrl-R as ched FILE replaces a match at the cursor: the two characters
// there, within the row, replaced by a word and a blank.
std::vector<std::uint16_t> replacedAtCursor(const editor::Session& s) {
    const int room = s.lineStart + s.lineWidth - s.cursorPtr;
    if (s.commandMode || s.tabsMode || room < 1) return {};
    const std::string here(reinterpret_cast<const char*>(&s.at(s.cursorPtr)),
                           static_cast<std::size_t>(std::min(room, 2)));
    if (!line_keys::matchAtCursor(s, here)) fuzz::fail("the characters at the cursor are no match there");
    return line_keys::replaceKeys(s, here, "new ");
}

// Key waits and rebuilds checked in this process, reported when it ends.
std::uint64_t keysChecked = 0, rebuildsChecked = 0, readBackChecked = 0;

// The staged form of a text whose lines end as the editor's do (CR LF, no
// NUL), if it is one, read in the encoding; with a tab width, as ched FILE
// gives it in its ready start: its tabs as blanks to stops that far apart,
// its long lines' rows ending at blanks (rowWidth).
std::optional<staging::StagedText> stagedAsItIs(const std::string& text, staging::Encoding encoding, int tabWidth,
                                                int rowWidth) {
    try {
        if (staging::stageText("f", text, staging::Encoding::cp437, std::nullopt, false).bytes != text)
            return std::nullopt;
        return staging::stageText("f", text, encoding, std::nullopt, false, tabWidth, rowWidth);
    } catch (const disk::HostFileError&) {}
    return std::nullopt;
}

// Whether a filed text holds a code whose character the file's encoding has
// no form for: typed here as a raw key word, where ched FILE refuses it.
bool holdsUnsavable(const std::string& filed, const staging::CharacterMap& characters) {
    return std::any_of(filed.begin(), filed.end(),
                       [&](char c) { return !staging::typedSavable(static_cast<std::uint8_t>(c), characters); });
}

// Whether a filed text holds control characters beside its CR LF line ends:
// typed in graphic mode, or the text's own, they are line ends or tabs to a
// file loaded again.
bool holdsControls(const std::string& filed) {
    for (std::size_t at = 0; at < filed.size(); ++at) {
        if (filed.compare(at, 2, "\r\n") == 0)
            ++at;
        else if (static_cast<unsigned char>(filed[at]) < 0x20)
            return true;
    }
    return false;
}

// The rebuilt file loaded again in the same window reads as the lines the
// editor filed, every line: the ones the keys reached too.
void checkReadsAsFiled(const std::string& rebuilt, const origins::Image& filed, const std::vector<std::uint8_t>& tail,
                       const staging::StagedText& staged, int rowWidth) {
    const staging::StagedText again = staging::stageText("f", rebuilt, staging::Encoding::cp437, std::nullopt, false,
                                                         staged.tabWidth, rowWidth, SIZE_MAX, staged.characters);
    if (const auto line = saved_checks::lineNotAsFiled(filed, editing::EditSession::loadedImage(again, tail)))
        fuzz::fail("the saved file does not read as the editor filed it: " + *line);
    ++readBackChecked;
}

// Within a line of the image the file's characters keep their order: keys
// move text only by whole lines, or between the rows of one line.
void checkOrderWithinLines(const origins::Image& image) {
    std::int32_t last = -1;
    for (const origins::ImageRecord& r : image) {
        for (const std::int32_t piece : r.pieces) {
            if (piece >= 0 && piece < last) fuzz::fail("a line's characters out of the file's order");
            last = std::max(last, piece);
        }
        if (r.end == pc::RecordEnd::lineEnd || r.kind != origins::RecordKind::line) last = -1;
    }
}

// A line asked for alone (as a paragraph's layout asks) is the line the
// whole save writes: the first, the middle and the last, each with the next.
void checkSavedLines(const std::string& text, const staging::StagedText& staged, const origins::OriginShadow& shadow,
                     const std::string& rebuilt) {
    const std::vector<std::size_t> starts = origins::lineStarts(rebuilt);
    const std::size_t lines = starts.size() - 1;
    if (lines == 0) return;
    for (const std::size_t first : {std::size_t{1}, lines / 2 + 1, lines}) {
        const std::vector<std::string> asked = origins::savedLines(text, staged, shadow, first, 2);
        for (std::size_t k = 0; k < 2 && first + k <= lines; ++k) {
            if (k >= asked.size() || asked[k] != origins::lineAt(rebuilt, starts, first + k))
                fuzz::fail("a line asked for alone is not the line saved");
        }
    }
}

void checkRebuild(const std::string& text, const staging::StagedText& staged, const editing::EditSession& edit,
                  const launch::EditorRun& run, bool countLineEnds, const std::vector<std::uint8_t>& tail, int flow,
                  int rowWidth) {
    const origins::OriginShadow& shadow = edit.shadow();
    if (!shadow.followed()) fuzz::fail("the shadow did not follow a text in the editor's form");
    const std::string filed = editing::EditSession::filedText(run);
    const std::optional<origins::SavedText> saved = origins::rebuildFile(
        text, staged, shadow.loadedImage(), shadow.lastImage(), filed, shadow.pastedPieces(), shadow.pushedOutPieces());
    if (!saved) fuzz::fail("the image does not file as the editor filed it");
    const std::string& rebuilt = saved->bytes;
    const auto untouched = saved_checks::untouchedLines(text, staged, shadow.loadedImage(), shadow.lastImage());
    if (saved_checks::missingUntouchedLine(rebuilt, untouched))
        fuzz::fail("a line the keys never touched did not come back whole");
    if (const std::optional<std::string> amiss = saved_checks::keptLinesAmiss(text, *saved, untouched))
        fuzz::fail("the lines counted as the file's: " + *amiss);
    checkSavedLines(text, staged, shadow, rebuilt);
    if (countLineEnds && saved_checks::lineEndsIn(rebuilt) != saved_checks::lineEndsIn(text) + shadow.lineEndsMade())
        fuzz::fail("line ends saved other than the text's and those the keys made");
    const bool marks = std::any_of(shadow.lastImage().begin(), shadow.lastImage().end(),
                                   [](const origins::ImageRecord& r) { return r.kind != origins::RecordKind::line; });
    if ((flow == 0 || flow == 2) && !marks && text.find('\f') == std::string::npos && !holdsControls(filed) &&
        !holdsUnsavable(filed, *staged.characters))
        checkReadsAsFiled(rebuilt, shadow.lastImage(), tail, staged, rowWidth);
    ++rebuildsChecked;
}

// Keys that neither remove nor rearrange lines: typing, moves, modes, Esc, Del,
// Backspace, the word deletions and Ctrl-R's replacement within a row, and the
// keys that make lines (F2, F7, Alt-I, Alt-A, Enter).
bool onlyTypesAndMakesLines(const std::vector<std::uint16_t>& keys) {
    namespace k = console::keys;
    static constexpr std::uint16_t kept[] = {k::up,        k::down,
                                             k::left,      k::right,
                                             k::home,      k::end,
                                             k::pgUp,      k::pgDn,
                                             k::ctrlLeft,  k::ctrlRight,
                                             k::backspace, k::del,
                                             k::tab,       k::ins,
                                             k::alt('g'),  k::alt('w'),
                                             k::alt('x'),  k::f3,
                                             k::f2,        k::f7,
                                             k::alt('i'),  k::alt('a'),
                                             k::enter,     k::esc,
                                             f9,           k::ctrlBackspace,
                                             k::ctrlDel,   ctrlR};
    return std::all_of(keys.begin(), keys.end(), [](std::uint16_t key) {
        return ((key & 0xFF) >= 0x20 && (key & 0xFF) <= 0x7E) ||
               std::find(std::begin(kept), std::end(kept), key) != std::end(kept);
    });
}

// Of a text that ends with a line end and has no form feed, imported as its lines.
int flowOf(std::uint16_t optionWord) { return optionWord >> 3 & 0x1F; }

bool lineEndsCountable(const std::string& text, std::uint16_t optionWord) {
    const int flow = flowOf(optionWord);
    return (flow == 0 || flow == 2) && !text.empty() && (text.back() == '\n' || text.back() == '\r') &&
           text.find('\f') == std::string::npos;
}

// After the shadow at every key wait: the image it keeps a record at a time
// is the one the session shows.
class ImageCheck : public key_loop::SessionObserver {
public:
    explicit ImageCheck(const origins::OriginShadow& shadow) : shadow_(shadow) {}
    void beforeKey(const editor::Session& s, editor::Cursor cursor) override {
        ++keyWait_;
        if (!fault_ && !shadow_.imageStands(s)) fault_ = keyWait_;
        waiting_.emplace(editing::EditSession::KeyWait{s, cursor});
    }
    std::optional<int> fault() const { return fault_; }
    // The key wait the session stands at, as Ctrl-S keeps it.
    const std::optional<editing::EditSession::KeyWait>& waiting() const { return waiting_; }

private:
    const origins::OriginShadow& shadow_;
    int keyWait_ = 0;
    std::optional<int> fault_;
    std::optional<editing::EditSession::KeyWait> waiting_;
};

// At the first F9 the key loop reads: a save from that key wait saves what a
// run of every key saves.
launch::HostKey checkSaveFromWait(std::uint16_t key, bool atLoop, bool& checked, const editing::EditSession& edit,
                                  const launch::UndoHistory& history, const std::string& text, const ImageCheck& at) {
    if (checked || !atLoop || key != console::keys::f9) return {key};
    checked = true;
    const std::optional<origins::SavedText> fromWait = edit.savedByF9Now(history, text, at.waiting());
    const std::optional<origins::SavedText> replayed = edit.savedByF9Now(history, text);
    if (fromWait.has_value() != replayed.has_value() ||
        (fromWait && (fromWait->bytes != replayed->bytes || !(fromWait->kept == replayed->kept))))
        fuzz::fail("a save from the key wait is not the save of every key");
    return {key};
}

void reportKeysChecked() {
    std::fprintf(stderr,
                 "ched fuzz: invariants checked at %llu key waits, rebuilds after %llu filings, %llu read back\n",
                 static_cast<unsigned long long>(keysChecked), static_cast<unsigned long long>(rebuildsChecked),
                 static_cast<unsigned long long>(readBackChecked));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool reporting = std::atexit(reportKeysChecked) == 0;
    (void)reporting;
    FuzzedDataProvider input(data, size);
    launch::TailRequest request{"FILE.TXT"};
    const int top = input.ConsumeIntegralInRange(1, 25), left = input.ConsumeIntegralInRange(1, 80);
    const int bottom = input.ConsumeIntegralInRange(top, 25), right = input.ConsumeIntegralInRange(left, 80);
    request.topLeft = static_cast<std::uint16_t>(top * 100 + left);
    request.bottomRight = static_cast<std::uint16_t>(bottom * 100 + right);
    request.optionWord = input.ConsumeIntegral<std::uint16_t>();
    const std::string text = input.ConsumeRandomLengthString(startup::textCapacity);
    fuzz::writeDriveFile("FILE.TXT", text);
    const std::vector<std::uint16_t> keys = keyWords(input.ConsumeRemainingBytes<std::uint8_t>());

    key_loop::InvariantWatch watch;
    // Of the inputs whose load keeps blanks, three in four get their tabs as
    // blanks to stops two, four or eight columns apart.
    const int flow = flowOf(request.optionWord);
    static constexpr int tabWidths[] = {0, 8, 4, 2};
    const int tabWidth = flow == 0 || flow == 2 ? tabWidths[keys.size() / 2 % 4] : 0;
    const editor::SessionArgs window =
        startup::sessionArgsFor(request.optionWord, {top - 1, left - 1, bottom - 1, right - 1});
    const int rowWidth = tabWidth > 0 ? window.windowRight - window.windowLeft + 1 : 0;
    // The text read as the PC's bytes, or in one of the encodings ched FILE converts.
    static constexpr staging::Encoding encodings[] = {staging::Encoding::cp437, staging::Encoding::utf8,
                                                      staging::Encoding::latin1, staging::Encoding::windows1252};
    const staging::Encoding encoding = encodings[keys.size() / 8 % 4];
    const std::optional<staging::StagedText> staged = stagedAsItIs(text, encoding, tabWidth, rowWidth);
    std::optional<editing::EditSession> edit;  // ched FILE's own session, where the text is in the editor's form
    launch::EditorRun run;
    const bool wholeLines = keys.size() % 2 == 1;  // ched FILE's keys for a key that takes lines, for half the inputs
    if (staged) {
        edit.emplace(*staged, "FILE.TXT", true, launch::buildTail(request));
        launch::UndoHistory history;
        launch::ScriptedKeys script(keys);
        ImageCheck imageCheck(edit->shadow());
        launch::HostHooks hooks;
        const launch::StartModes modes{.tabWidth = tabWidth > 0 ? tabWidth : 8,
                                       .tabKey = keys.size() % 3 == 0 ? launch::TabKey::spaces : launch::TabKey::move};
        if (wholeLines)
            hooks.expand = [&edit, &modes](std::uint16_t key, const editor::Session& s) {
                if (key == ctrlR) return replacedAtCursor(s);
                if (std::optional<std::vector<std::uint16_t>> ready = line_keys::readyStartKeys(key, s, modes))
                    return *ready;
                return line_keys::wholeLineKeys(key, s, edit->shadow(), true);
            };
        bool saveChecked = keys.size() % 3 != 0;
        hooks.hostKey = [&](std::uint16_t key, bool atLoop) {
            return checkSaveFromWait(key, atLoop, saveChecked, *edit, history, text, imageCheck);
        };
        run = edit->run(history, script, hooks, &watch, &imageCheck);
        if (const auto fault = imageCheck.fault())
            fuzz::fail("before key " + std::to_string(*fault) + ": the shadow's image is not the session's");
    } else {
        run = fuzz::runFromDrive(request, keys, &watch, nullptr);
    }
    keysChecked += static_cast<std::uint64_t>(watch.keyWaits());
    if (const auto& violation = watch.violation())
        fuzz::fail("before key " + std::to_string(violation->keyWait) + ": " + violation->fault);
    if (!run.ended) return 0;  // the keys ran out in a modal wait
    if (run.exitCode != 0 || !run.result) fuzz::fail("the editor ended without a result");
    const std::uint16_t status = run.result->status;
    if (status != 0 && status != 1 && status != 7 && status != 6 && status != 999)
        fuzz::fail("status " + std::to_string(status) + " for an existing file");
    if (status == 1) fuzz::checkFiledText(run);
    if (status == 1 && edit)
        checkRebuild(text, *staged, *edit, run,
                     lineEndsCountable(text, request.optionWord) && onlyTypesAndMakesLines(keys),
                     launch::buildTail(request), flow, rowWidth);
    // A reformat (Alt-R, and Alt-J and Alt-V, which justify or centre what it
    // makes) joins the lines of a block, wherever they came from; a page
    // mark's text is the editor's, not the file's.
    const bool reformatted = std::any_of(keys.begin(), keys.end(), [](std::uint16_t key) {
        return key == console::keys::alt('r') || key == console::keys::alt('j') || key == console::keys::alt('v');
    });
    if (status == 1 && edit && wholeLines && !reformatted && text.find('\f') == std::string::npos)
        checkOrderWithinLines(edit->shadow().lastImage());
    if (status == 7 && run.result->length != 0xFFF9) fuzz::fail("BUFFER is too small without -7");
    if ((status == 0 || status == 6 || status == 999) && run.result->length != 0) fuzz::fail("a length without a text");
    return 0;
}
