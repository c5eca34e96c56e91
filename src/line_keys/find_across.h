#pragma once
// A find on the command row (/word, -/word; Enter or F10) goes on into the
// following or the preceding sections of a file too big for the editor. The
// editor searches the text it holds; where it would say NOT FOUND, the host
// looks in the other sections' text, goes to the first that holds the word
// (its line before the one holding it, or that line's end going back) and
// runs the same find there with the editor's own keys.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/session_state.h"
#include "staging/character_map.h"

namespace line_keys {

struct FindCommand {
    std::string pattern;  // the editor's bytes
    int direction;        // +1 below the text cursor, -1 above it
};

// The find the command row holds, read as the editor reads it; nothing for
// another command.
std::optional<FindCommand> findOnCommandRow(const editor::Session& s);

// Whether the key runs the command row's command: F10, or Enter on the command row.
bool runsCommand(std::uint16_t key, const editor::Session& s);

// Whether the editor finds the pattern in the text it holds, from the text cursor on.
bool editorFinds(const editor::Session& s, const FindCommand& find);

// The first line (going down) or the last (going up) of a text in the file's
// form that holds the pattern, its letters matched in either case as the
// editor matches them; 1-based.
std::optional<std::size_t> lineHolding(const std::string& text, const std::string& pattern, int direction);

// The keys that write the find on the command row and run it with `key`
// (Enter or F10): a character beyond ASCII between two Alt-G.
std::vector<std::uint16_t> findKeys(const FindCommand& find, std::uint16_t key);

// Whether the text the editor holds holds the pattern anywhere (as the editor
// compares, past record ends too), and whether at its very first character,
// which a find from the text's top, starting after the cursor, passes over.
bool textHolds(const editor::Session& s, const std::string& pattern);
bool textBeginsWith(const editor::Session& s, const std::string& pattern);

// How a find compares beyond the editor's own match, which takes letters in
// either case, inside words too.
struct FindOptions {
    bool matchCase = false;   // letters in the case they are typed in only
    bool wholeWords = false;  // not inside a longer word
    bool any() const { return matchCase || wholeWords; }
    // As a question shows them: " [match case, whole words]"; empty for none.
    std::string label() const;
};

// Whether the pattern stands at the text cursor, within its row, as the
// editor compares and the options ask.
bool matchAtCursor(const editor::Session& s, const std::string& pattern, FindOptions options = {});

// The keys that put `with` in the place of the pattern at the text cursor,
// the cursor after it: Del on each of the pattern's characters, then `with`
// typed in insert mode (the mode as it was afterwards).
std::vector<std::uint16_t> replaceKeys(const editor::Session& s, const std::string& pattern, const std::string& with);

// A question on the message row for a text (what Ctrl-F finds, what Ctrl-R
// replaces and with what): the prompt, then the text, the last one offered,
// which the first character typed replaces.
class TextQuestion {
public:
    bool asking() const { return asking_; }
    // mayBeEmpty: Enter answers an empty text too (a replacement that deletes).
    // The text's codes are shown as the characters the map says they stand
    // for. With options, Alt-C and Alt-W turn matching case and whole words
    // on and off, and the prompt shows which are on.
    std::string ask(std::string prompt, std::string offered, const staging::CharacterMap& characters,
                    bool mayBeEmpty = false, FindOptions* options = nullptr);
    // A key while asking: a character, Backspace, Enter or Esc is the
    // question's (`shown` then what the message row shows, and the text once
    // Enter ends it; Esc ends the question unanswered), and Alt-C and Alt-W
    // with options. Any other key ends the question and is not taken: it goes
    // to the editor.
    struct Answer {
        bool taken;
        std::optional<std::string> text;
    };
    Answer take(std::uint16_t key, std::string& shown);

private:
    std::string question() const;

    bool asking_ = false, offered_ = false, mayBeEmpty_ = false;
    std::string prompt_;
    std::string text_;  // the editor's bytes
    const staging::CharacterMap* characters_ = nullptr;
    FindOptions* options_ = nullptr;
};

}  // namespace line_keys
