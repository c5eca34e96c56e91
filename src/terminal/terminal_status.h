#pragma once
// What the host tells the terminal of the edit, for what it shows around the
// emulated screen; and where the shown part of the screen stands.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "keyboard/editor_view.h"
#include "pc/video_bios.h"
#include "staging/staged_text.h"

namespace terminal {

// What the host shows around the emulated screen, where the terminal has room.
struct HostStatus {
    std::string fileName;
    bool readOnly = false;
    bool changed = false;          // kept up to date while the editor runs
    int messageRow = 24;           // the editor's message row on the emulated screen
    std::string earlierRescue;     // a rescue of the file from an earlier session, if any
    std::string readOnlyRescue;    // for a read-only file: where F9 keeps the text
    std::string saved{};           // what the latest save while editing did, for the title
    std::string section{};         // in a file edited by sections, where the one shown stands: "lines 1-600 of 2,000"
    std::string readAs{};          // how a file neither ASCII nor UTF-8 is read, for the title row
    std::string journalTrouble{};  // why no journal is kept, once that is so: said, and noted on the title row
    // The editor at its latest key wait, once it has waited.
    std::optional<keyboard::EditorView> editor{};
    // Waits at the editor's key loop so far; a key read with none since the last
    // one answers a question, a prompt or help.
    unsigned loopWaits = 0;
    // What the editor's codes stand for: the terminal shows them so, and gives
    // a typed or pasted character its code.
    std::shared_ptr<staging::CharacterMap> characters = std::make_shared<staging::CharacterMap>();
    int pasteTabWidth = 8;  // how far apart the stops are that a pasted tab reaches
    // Whether the line shown in a row of the emulated screen goes on in the next row, when known.
    std::function<bool(int row)> rowGoesOn{};
    bool mouse = false;  // clicks and the wheel asked of the terminal
    // The part of the emulated screen shown, from its top left corner.
    int shownRows = pc::screenRows, shownCols = pc::screenCols;
};

// Where the shown part of the emulated screen lands along one axis of the
// terminal: from terminal cell `at`, `length` cells of it from its cell `from`.
struct Stretch {
    int at = 0, from = 0, length = 0;
    int shown = 0;  // the shown part's own length, when the terminal has less room
    bool hidesBefore() const { return from > 0; }
    bool hidesAfter() const { return from + length < shown; }
    bool operator==(const Stretch&) const = default;
};

}  // namespace terminal
