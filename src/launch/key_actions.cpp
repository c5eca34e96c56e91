/*
 * Holds the table of ched's named actions and builds on it: lookups by name, bindings made from
 * names or another editor's preset, the help page of the keys, and the note for a key that does
 * nothing. A binding maps a pressed key word to the action's own key word, so a bound key simply
 * stands for that key.
 */
#include "launch/key_actions.h"

#include <algorithm>
#include <stdexcept>

#include "console/key_words.h"
#include "key_loop/key_loop.h"
#include "launch/key_script.h"
#include "launch/undo_history.h"

namespace launch {

namespace k = console::keys;

const std::vector<KeyAction>& keyActions() {
    // Built once, on first use. Its 49 entries are in the help page's order. exitAsking gets no
    // key name of its own on the page, so exit shows only through keys bound to it.
    static const std::vector<KeyAction> actions{
        {"help", k::f1, "this page, then the editor's"},
        {"save-and-end", k::f9, "save and end"},
        {"save", k::ctrl('s'), "save, go on editing"},
        {"quit", k::f4, "end without saving"},
        {"exit", k::exitAsking, "end, asking to save"},
        {"undo", k::ctrl('z'), "undo (Alt-Z too)"},
        {"redo", k::ctrl('y'), "redo (Alt-Y too)"},
        {"go-to-line", k::ctrl('g'), "go to a line"},
        {"file-start", k::ctrlHome, "the file's first line"},
        {"file-end", k::ctrlEnd, "the file's last line"},
        {"line-start", k::home, "the line's start"},
        {"line-end", k::end, "the line's end"},
        {"word-left", k::ctrlLeft, "the word before"},
        {"word-right", k::ctrlRight, "the next word"},
        {"page-up", k::pgUp, "up a window"},
        {"page-down", k::pgDn, "down a window"},
        {"next-section", k::altPgDn, "a big file's next part"},
        {"previous-section", k::altPgUp, "its part before"},
        {"find", k::ctrl('f'), "find, from the cursor on"},
        {"find-next", k::f10, "find again"},
        {"replace", k::ctrl('r'), "find and replace"},
        {"command-row", k::esc, "command row: /word finds"},
        {"insert-mode", k::ins, "type over, or insert"},
        {"word-wrap", k::alt('w'), "word wrap on or off"},
        {"tab", k::tab, "a tab; marked: indent"},
        {"back-tab", k::shiftTab, "back; marked: dedent"},
        {"comment", k::ctrlSlash, "(un)comment (Alt-3 too)"},
        {"delete-word-before", k::ctrlBackspace, "delete the word before"},
        {"delete-word-after", k::ctrlDel, "delete the word after"},
        {"erase-to-line-end", k::alt('e'), "erase to the line's end"},
        {"delete-line", k::f5, "delete the line"},
        {"insert-line-below", k::f2, "add a line below"},
        {"insert-line-above", k::alt('a'), "add a line above"},
        {"split-line", k::f7, "split the line"},
        {"mark-lines", k::alt('l'), "mark lines: first, last"},
        {"copy-block", k::alt('c'), "copy the block here"},
        {"move-block", k::alt('m'), "move the block here"},
        {"delete-block", k::alt('d'), "delete the block"},
        {"unmark-block", k::alt('u'), "unmark the block"},
        {"reformat", k::alt('r'), "reformat the block"},
        {"justify", k::alt('j'), "reformat and justify"},
        {"centre", k::alt('v'), "reformat and centre"},
        {"lower-case", k::alt('s'), "small letters in block"},
        {"upper-case", k::alt('t'), "capitals in the block"},
        {"page-mark", k::alt('p'), "mark a new page"},
        {"auto-paging", k::ctrl('p'), "mark pages"},
        {"ruler", k::f8, "margins and tab stops"},
        {"enter-mode", k::alt('x'), "Enter adds or moves"},
        {"graphic-mode", k::alt('g'), "type control bytes"},
    };
    return actions;
}

const KeyAction* keyAction(std::string_view name) {
    const auto& actions = keyActions();
    // Linear search by exact name. The pointer returned points into the static table, so it stays
    // valid.
    const auto found = std::find_if(actions.begin(), actions.end(), [&](const KeyAction& a) { return a.name == name; });
    return found == actions.end() ? nullptr : &*found;
}

void bindKey(KeyBindings& bindings, const std::string& key, const std::string& action) {
    const std::optional<std::uint16_t> word = namedKey(key);
    // Both names are checked before bindings is touched, so a failed call changes nothing. Binding
    // a key again replaces its earlier action.
    if (!word) throw std::invalid_argument("unknown key " + quotedShort(key));
    const KeyAction* bound = keyAction(action);
    if (!bound) throw std::invalid_argument("unknown action " + quotedShort(action) + " (man ched lists them)");
    bindings[*word] = bound->key;
}

KeyBindings presetKeys(const std::string& editor) {
    // Only nano's keys are known. Each pair goes through bindKey, so a name missing from the
    // tables would throw here.
    if (editor != "nano") throw std::invalid_argument("no keys of " + quotedShort(editor) + " (nano's are known)");
    KeyBindings nano;
    for (const auto& [key, action] : {std::pair{"Ctrl-K", "delete-line"},
                                      {"Ctrl-O", "save"},
                                      {"Ctrl-W", "find"},
                                      {"Ctrl-X", "exit"},
                                      {"Ctrl-A", "line-start"},
                                      {"Ctrl-E", "line-end"}})
        bindKey(nano, key, action);
    return nano;
}

std::vector<std::string> keysPage(const KeyBindings& bindings, int width) {
    constexpr std::size_t keysWidth = 15, entryWidth = 39;
    std::vector<std::string> entries;
    for (const KeyAction& action : keyActions()) {
        // An action's own key comes first, then every key bound to it in ascending key-word order,
        // joined with commas. Exit with nothing bound to it gets no keys and is dropped by the
        // next check.
        std::string keys = action.key == k::exitAsking ? "" : keyName(action.key);
        for (const auto& [key, bound] : bindings)
            if (bound == action.key) keys += (keys.empty() ? "" : ",") + keyName(key);
        if (keys.empty()) continue;
        // Keys are padded to 15 characters, or get one space after longer keys. The entry is then
        // cut to 38 characters, so a blank always precedes the next column's start.
        std::string entry = keys + std::string(keys.size() < keysWidth ? keysWidth - keys.size() : 1, ' ');
        entries.push_back((entry + std::string(action.does)).substr(0, entryWidth - 1));
    }
    // Entries fill the columns top to bottom. With no bindings there are 48 entries; at width 80
    // that gives 2 columns of 24 rows, with row 0 holding entries 0 and 24. A width under 39 still
    // gives one column.
    const std::size_t columns = std::max<std::size_t>(1, static_cast<std::size_t>(width) / entryWidth);
    const std::size_t rows = (entries.size() + columns - 1) / columns;
    std::vector<std::string> page{"ched's keys: any key goes on to the editor's own help, Esc back to the text", ""};
    for (std::size_t row = 0; row < rows; ++row) {
        std::string line;
        for (std::size_t column = 0; column < columns && column * rows + row < entries.size(); ++column) {
            // Pads the line out to this column's start, since the entry before may be shorter than
            // 39 characters.
            line.resize(column * entryWidth, ' ');
            line += entries[column * rows + row];
        }
        page.push_back(line);
    }
    return page;
}

std::optional<std::string> noActionNote(std::uint16_t key) {
    // Keys other editors use, each paired with what ched does instead. A key found here gets its
    // note whether or not it has an action.
    static const std::map<std::uint16_t, std::string_view> habits{
        {k::ctrl('x'), "F9 saves and ends, F4 quits"},
        {k::ctrl('q'), "F4 quits, F9 saves and ends"},
        {k::ctrl('o'), "Ctrl-S saves"},
        {k::ctrl('w'), "Ctrl-F finds"},
        {k::ctrl('k'), "F5 deletes the line"},
        {k::ctrl('a'), "Home goes to the line's start"},
        {k::ctrl('e'), "End goes to the line's end"},
        {k::ctrl('u'), "Ctrl-Z undoes"},
    };
    const std::string name = keyName(key);
    if (const auto habit = habits.find(key); habit != habits.end()) return name + ": " + std::string(habit->second);
    // A Ctrl letter has a low byte from 1 to 26 and a nonzero scan code, so a raw control byte
    // with scan 0 does not count. An Alt letter has low byte 0 and a letter's scan code.
    const bool ctrlLetter = (key & 0xFF) >= 1 && (key & 0xFF) <= 26 && key >> 8 != 0;
    const bool altLetter = (key & 0xFF) == 0 && std::any_of(std::begin(k::letterScan), std::end(k::letterScan),
                                                            [key](std::uint8_t scan) { return scan == key >> 8; });
    // A key has an action when it is an undo or redo key, any action's own key, or in the key
    // loop's table; bindings are not looked at.
    const bool hasAction =
        isUndoKey(key) || isRedoKey(key) ||
        std::any_of(keyActions().begin(), keyActions().end(), [key](const KeyAction& a) { return a.key == key; }) ||
        std::any_of(key_loop::keyTable, key_loop::keyTable + key_loop::keyTableSize,
                    [key](const key_loop::KeyEntry& e) { return e.keyWord == key; });
    // Any other key, such as an F-key or a typed character, gets no note.
    if ((ctrlLetter || altLetter) && !hasAction) return name + " does nothing here: F1 lists the keys";
    return std::nullopt;
}

}  // namespace launch
