#pragma once
// Shared helpers: temporary drives, editor runs with scripted keys, screen reading.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "editing/edit_session.h"
#include "key_loop/key_loop.h"
#include "launch/host_program.h"
#include "origins/image_records.h"
#include "pc/data_segment.h"
#include "pc/pc.h"
#include "staging/text_form.h"
#include "startup/protocol_words.h"

namespace test {

// A fresh directory, removed again at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    static std::string readPath(const std::filesystem::path& file);

private:
    std::filesystem::path path_;
};

// What ched's sessions left in a state directory (XDG_STATE_HOME): its
// journals and rescues, not the lock file all sessions share.
std::vector<std::filesystem::path> leftInState(const std::filesystem::path& state);

// The bytes text names with \n, \r, \t, \f, \a, \\ and \xNN escaped, as the docs write them.
std::string unescaped(const std::string& text);

// The lines of a file of the source tree (docs/ched.1, README.md).
std::vector<std::string> sourceLines(const std::string& name);

// A man page's text as it reads: \e a backslash, \- a hyphen.
std::string roffText(const std::string& roff);

// "line 1\n" up to "line N\n".
std::string numbered(int lines);
// The text with a letter put at the end of each line given (1-based), as End
// and the letter do in the editor.
std::string withAppended(std::string text, const std::vector<std::pair<int, char>>& edits);

// Lines "    line1" + tail, "    line2" + tail, ..., each ended by CR LF.
std::string numberedLines(int n, const std::string& tail);

// The saved file loaded again in the window of the option word (its tabs as
// blanks to stops tabWidth apart, or as tabs for the editor's ruler): where it
// does not read as the lines the editor filed in `filed`. Nothing where every
// line does, and for page marks, whose text the host keeps on their lines, and
// flowed paragraphs, which load flowed again. The session's character map
// reads the characters the PC's set lacks with the codes it gave them.
std::optional<std::string> lineNotAsFiled(const std::string& saved, const origins::Image& filed,
                                          std::uint16_t optionWord, int tabWidth = 0,
                                          std::shared_ptr<staging::CharacterMap> characters = nullptr);

// The keys that bring the editor to ched FILE's ready start in an 80-column
// window: tab stops every tabWidth columns, the margins at the window's edges,
// on the text, in insert mode (or typing over) and Enter adding lines.
std::string readyStartKeys(int tabWidth, bool insert);
inline constexpr int readyRowWidth = 78;  // the rows of an 80-column window with a border

// `ched FILE`'s edit session run headless on a file (read as ched reads it in
// a UTF-8 locale; where a tabWidth is given, as the ready start gives it: its
// tabs as blanks to stops tabWidth apart, its long lines' rows ending at
// blanks) with a key script and F9; with wholeLines, the keys that take lines
// are given as ched FILE gives them (Enter splitting lines when enterSplits),
// else as the editor's own.
struct HeadlessEdit {
    HeadlessEdit(const std::string& file, const std::string& keys, std::uint16_t optionWord, bool wholeLines,
                 bool enterSplits = false, int tabWidth = 0);
    // The bytes the edit saves, and where they do not read as the lines the editor filed.
    std::string saved() const;
    std::optional<std::string> notAsFiled(const std::string& savedBytes) const;

    const std::string file;
    const std::uint16_t optionWord;
    const staging::StagedText staged;
    editing::EditSession session;
    launch::EditorRun run;
};

// The screen row's characters as PC bytes, and its attributes.
std::string screenRow(const pc::Pc& machine, int row);
std::uint8_t screenAttr(const pc::Pc& machine, int row, int col);

// Option words and window corners as the tests give them, built from their
// fields as the host protocol encodes them.
constexpr std::uint16_t optionWord(startup::OptionWord fields = {}) { return fields.word(); }
constexpr std::uint16_t corner(int row, int col) { return startup::Corner{row, col}.word(); }

struct EditorRunArgs {
    std::optional<std::string> file;  // contents of FILE.TXT; none: no name in the tail
    std::string keys;
    std::uint16_t optionWord = test::optionWord();
    std::uint16_t topLeft = corner(1, 1), bottomRight = corner(25, 80);
    std::function<void(const editor::Session&, editor::Cursor)> beforeKey = nullptr;  // at every key wait
    std::vector<std::uint16_t> moreKeys = {};  // key words typed after the script
    pc::DataWatch* dataWatch = nullptr;        // told of the editor's text copies
};

// The session at a key wait, as the tests look at it.
struct KeyWait {
    int row = 0, col = 0;       // the cursor's screen position
    int line = 0, topLine = 0;  // the cursor's line and the top text row's (START = 0)
    std::string message;        // the message row's 19 characters
    std::uint8_t enterMode = 0, modified = 0;
    int blockFirst = 0, blockLast = 0;  // the block's lines (0: none)
};
KeyWait keyWaitOf(const editor::Session& s, editor::Cursor cursor);

struct Run {
    std::unique_ptr<pc::Pc> machine;
    launch::EditorRun result;
    std::uint16_t status() const { return result.result ? result.result->status : 0xFFFF; }
    std::string text() const;  // the returned text without its ^Z padding
    std::string row(int r) const { return screenRow(*machine, r); }
};

// Runs the editor on FILE.TXT (drive C is a temporary directory) with the keys.
Run runEditor(const EditorRunArgs& setup);

// The editing session set up on a text without running its key loop: for
// calling the editor's operations directly.
struct SessionBench {
    explicit SessionBench(const std::string& text, int width = 78, int height = 23, std::uint16_t flowOption = 0);
    std::unique_ptr<pc::Pc> machine;
    console::Console con;
    pc::DataSegment ds;
    editor::Session s;
    std::string line(int n) const;           // text line n (1 = first), trailing blanks kept
    int lineCount() const;                   // text lines between START and END
    std::vector<std::string> lines() const;  // the text lines, trailing blanks dropped
    std::string exported();                  // the text filed back as host text
};

}  // namespace test
