/*
 * Implements the helpers declared in support.h: temporary directories, builders of expected texts,
 * screen readers and three ways to drive the editor. runEditor boots a simulated PC with drive C
 * mapped to a TempDir and runs the launch path with a parsed key script, calling an observer at
 * each key wait. SessionBench lays a text into a session in the PC's data segment without a key
 * loop, so tests can call editor operations directly. HeadlessEdit runs the `ched FILE` edit
 * session on staged text with the script and F9, and lineNotAsFiled loads the saved bytes again
 * and compares them with the image the editor filed.
 */
#include "support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "editing/edit_session.h"
#include "editor/screen.h"
#include "editor/text_image.h"
#include "launch/key_script.h"
#include "launch/start_modes.h"
#include "line_keys/whole_line_keys.h"
#include "ruler/ruler.h"
#include "saved_checks/filed_lines.h"
#include "staging/text_form.h"
#include "startup/invocation.h"
#include "startup/protocol_words.h"
#include "text/text_conversion.h"

namespace test {

TempDir::TempDir() {
    // mkdtemp fills in the six X's in place, so the pattern must be a writable buffer, not a
    // temporary path string.
    std::string pattern = (std::filesystem::temp_directory_path() / "ched-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
}

TempDir::~TempDir() {
    // Owner permissions are added first so that directories a test made read-only can still be
    // emptied; the error_code overloads keep the destructor from throwing.
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& bytes) const {
    // The unnamed stream is flushed and closed at the end of the statement, so the returned path
    // already holds the bytes; binary mode keeps CR LF as given.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return path_ / name;
}

std::string TempDir::read(const std::string& name) const { return readPath(path_ / name); }

std::string TempDir::readPath(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string unescaped(const std::string& text) {
    static const std::map<char, char> named{{'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                            {'f', '\f'}, {'a', '\a'}, {'\\', '\\'}};
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that is the last character is copied as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
        } else if (text[i + 1] == 'x') {
            // Exactly two hex digits follow x, so "\x41" gives 'A', and i moves past the x and
            // both digits, the loop's ++i making four in all.
            bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            // map::at throws std::out_of_range for a letter not in the table.
            bytes += named.at(text[++i]);
        }
    }
    return bytes;
}

std::vector<std::string> sourceLines(const std::string& name) {
    std::ifstream in(std::string(CHED_SOURCE_DIR) + "/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string roffText(const std::string& roff) {
    std::string text;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        // Only \e and \- are rewritten, so "a\-b" reads "a-b"; any other backslash passes through
        // unchanged.
        const bool escape = roff[i] == '\\' && i + 1 < roff.size() && (roff[i + 1] == 'e' || roff[i + 1] == '-');
        text += escape ? (roff[++i] == 'e' ? '\\' : '-') : roff[i];
    }
    return text;
}

std::string numbered(int lines) {
    std::string text;
    for (int line = 1; line <= lines; ++line) text += "line " + std::to_string(line) + "\n";
    return text;
}

std::string withAppended(std::string text, const std::vector<std::pair<int, char>>& edits) {
    for (const auto& [line, typed] : edits) {
        std::size_t at = 0;
        for (int l = 1; l < line; ++l) at = text.find('\n', at) + 1;
        text.insert(text.find('\n', at), 1, typed);
    }
    return text;
}

std::string numberedLines(int n, const std::string& tail) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "    line" + std::to_string(i) + tail + "\r\n";
    return text;
}

std::string screenRow(const pc::Pc& machine, int row) {
    std::string chars;
    // Each video cell holds the character in its low byte and the attribute in its high byte, as
    // screenAttr reads it.
    for (int col = 0; col < pc::screenCols; ++col) chars += static_cast<char>(machine.video.cellAt(row, col) & 0xFF);
    return chars;
}

KeyWait keyWaitOf(const editor::Session& s, editor::Cursor cursor) {
    const auto lineOf = [&s](int address) { return (address - s.textBase) / s.lineWidth; };
    const bool block = s.blockEnd != editor::noBlock;
    return {cursor.row,
            cursor.col,
            lineOf(s.lineStart),
            lineOf(s.screenTop),
            screenRow(s.ds.pc, s.windowBottom).substr(1, 19),
            s.enterMode,
            s.modifiedFlag,
            block ? lineOf(s.blockStart) : 0,
            block ? lineOf(s.blockEnd) : 0};
}

std::uint8_t screenAttr(const pc::Pc& machine, int row, int col) {
    return static_cast<std::uint8_t>(machine.video.cellAt(row, col) >> 8);
}

std::string Run::text() const {
    std::string bytes(result.text.begin(), result.text.end());
    while (!bytes.empty() && bytes.back() == 0x1A) bytes.pop_back();
    return bytes;
}

namespace {
// Adapts a std::function to the SessionObserver interface so that runEditor's beforeKey is called
// at every key wait.
class CallbackObserver : public key_loop::SessionObserver {
public:
    explicit CallbackObserver(std::function<void(const editor::Session&, editor::Cursor)> f) : f_(std::move(f)) {}
    void beforeKey(const editor::Session& s, editor::Cursor cursor) override { f_(s, cursor); }

private:
    std::function<void(const editor::Session&, editor::Cursor)> f_;
};
}  // namespace

Run runEditor(const EditorRunArgs& setup) {
    TempDir dir;
    Run run{std::make_unique<pc::Pc>(), {}};
    // Without a file no FILE.TXT is written and the tail below carries an empty name.
    if (setup.file) dir.write("FILE.TXT", *setup.file);
    run.machine->dos.mapDrive('C', dir.path());
    run.machine->dataWatch = setup.dataWatch;
    std::vector<std::uint16_t> keyWords = launch::parseKeyScript(setup.keys);
    // The script's words come first and moreKeys after them, so the extra key words are typed once
    // the script is used up.
    keyWords.insert(keyWords.end(), setup.moreKeys.begin(), setup.moreKeys.end());
    launch::ScriptedKeys keys(keyWords);
    run.machine->keyboard.attach(&keys);
    // A missing beforeKey becomes a callback that does nothing, so the session always has an
    // observer.
    CallbackObserver observer(setup.beforeKey ? setup.beforeKey : [](const editor::Session&, editor::Cursor) {});
    const startup::SessionEntry session = [&](const pc::DataSegment& ds, console::Console& con,
                                              const editor::SessionArgs& args) {
        return key_loop::KBDT(ds, con, args, &observer);
    };
    const launch::TailRequest request{setup.file ? "FILE.TXT" : "", setup.optionWord, setup.topLeft, setup.bottomRight};
    run.result = launch::runEditor(*run.machine, launch::buildTail(request), launch::defaultMemory, launch::hostSegment,
                                   launch::resultCellOffset, session);
    // keys, observer and dir live only on this stack; they are used during launch::runEditor, and
    // the directory is removed once the run has returned.
    return run;
}

namespace {
editor::SessionArgs benchArgs(int width, int height, std::uint16_t flowOption) {
    return {0, 0, height - 1, width - 1, 0x07, startup::textBufferOffset, startup::textCapacity, flowOption, true};
}
}  // namespace

SessionBench::SessionBench(const std::string& text, int width, int height, std::uint16_t flowOption)
    : machine(std::make_unique<pc::Pc>()),
      con(*machine),
      ds(*machine, pc::programDataSegment),
      s(ds, con, benchArgs(width, height, flowOption)) {
    // The text is copied byte for byte at textBase and ended by a zero byte.
    for (std::size_t i = 0; i < text.size(); ++i)
        ds[static_cast<std::uint16_t>(s.textBase + i)] = static_cast<std::uint8_t>(text[i]);
    ds[static_cast<std::uint16_t>(s.textBase + text.size())] = 0;
    s.con.initVideo();
    editor::computeBufferLimits(s);
    ruler::resetMargins(s);
    ruler::computeMarginValues(s);
    ruler::applyRuler(s, reinterpret_cast<const std::uint8_t*>(ruler::defaultRulerText));
    s.rulerError = 0;
    ruler::resetMargins(s);
    ruler::computeMarginValues(s);
    s.wrapMode = (flowOption != 0 && flowOption != 2) ? 1 : 0;
    s.screenTop = s.textBase;
    text::importText(s);
    // After the import the text limit is lowered by one line width.
    s.textLimit = static_cast<std::uint16_t>(s.textLimit - s.lineWidth);
    s.wrapMode = flowOption != 0 ? 1 : 0;
    ruler::restoreMargins(s);
    editor::clearBlock(s);
}

std::string SessionBench::line(int n) const {
    const auto start = static_cast<std::uint16_t>(s.textBase + n * s.lineWidth);
    return std::string(reinterpret_cast<const char*>(&s.at(start)), s.lineWidth);
}

std::vector<std::string> SessionBench::lines() const {
    std::vector<std::string> all;
    for (int n = 1; n <= lineCount(); ++n) {
        std::string text = line(n);
        // On an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // line is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        all.push_back(text);
    }
    return all;
}

std::string SessionBench::exported() {
    // exportText works on the session's buffer and returns a length, read back from textBase; this
    // is why the method is not const.
    const std::uint16_t length = text::exportText(s);
    return std::string(reinterpret_cast<const char*>(&s.at(s.textBase)), length);
}

// textEnd is inclusive; at width 78 with three text lines, textEnd - textBase + 1 = 390 gives 5
// rows, minus START and END leaves 3.
int SessionBench::lineCount() const { return (s.textEnd - s.textBase + 1) / s.lineWidth - 2; }

std::vector<std::filesystem::path> leftInState(const std::filesystem::path& state) {
    std::vector<std::filesystem::path> left;
    std::error_code ec;
    // With the error_code overload a missing ched directory yields an empty list instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(state / "ched", ec))
        if (entry.path().filename() != "journals.lock") left.push_back(entry.path());
    return left;
}

std::optional<std::string> lineNotAsFiled(const std::string& saved, const origins::Image& filed,
                                          std::uint16_t optionWord, int tabWidth,
                                          std::shared_ptr<staging::CharacterMap> characters) {
    const bool marks = std::any_of(filed.begin(), filed.end(),
                                   [](const origins::ImageRecord& r) { return r.kind != origins::RecordKind::line; });
    const int flow = startup::OptionWord::of(optionWord).flow;
    // Nothing is checked when the image has any record that is not a line, or when the flow is
    // neither 0 nor 2.
    if (marks || (flow != 0 && flow != 2)) return std::nullopt;
    // Rows are limited to readyRowWidth only when tabWidth is positive; otherwise the row width
    // passed is 0.
    const staging::StagedText staged =
        staging::stageText("f", saved, staging::Encoding::automatic, std::nullopt, true, tabWidth,
                           tabWidth > 0 ? readyRowWidth : 0, SIZE_MAX, std::move(characters));
    const std::vector<std::uint8_t> tail = launch::buildTail({"FILE.TXT", optionWord});
    return saved_checks::lineNotAsFiled(filed, editing::EditSession::loadedImage(staged, tail));
}

std::string readyStartKeys(int tabWidth, bool insert) {
    return "F8 \"" + launch::evenRuler(78, 1, tabWidth, 78) + "\" Enter Home" + (insert ? " Ins" : "") + " Alt-X";
}

HeadlessEdit::HeadlessEdit(const std::string& fileBytes, const std::string& keys, std::uint16_t option, bool wholeLines,
                           bool enterSplits, int tabWidth)
    : file(fileBytes),
      optionWord(option),
      staged(staging::stageText("f", file, staging::Encoding::automatic, std::nullopt, true, tabWidth,
                                tabWidth > 0 ? readyRowWidth : 0)),
      session(staged, "FILE.TXT", true, launch::buildTail({"FILE.TXT", optionWord})) {
    launch::UndoHistory history;
    // F9 is appended so that every script ends with the key that files the text.
    launch::ScriptedKeys script(launch::parseKeyScript(keys + " F9"));
    launch::HostHooks hooks;
    if (wholeLines)
        hooks.expand = [this, enterSplits](std::uint16_t key, const editor::Session& s) {
            return line_keys::wholeLineKeys(key, s, session.shadow(), enterSplits);
        };
    run = session.run(history, script, hooks);
}

// filedText extracts what the run filed, and savedText turns it into bytes together with the
// original file.
std::string HeadlessEdit::saved() const { return session.savedText(file, editing::EditSession::filedText(run)).bytes; }

std::optional<std::string> HeadlessEdit::notAsFiled(const std::string& savedBytes) const {
    return lineNotAsFiled(savedBytes, session.shadow().lastImage(), optionWord, staged.tabWidth, staged.characters);
}

}  // namespace test
