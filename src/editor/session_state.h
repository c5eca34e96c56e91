#pragma once
// The one flat set of state of an editing session: window geometry, the text
// image pointers, modes, margins and tab stops, the flow engine, message timing.
#include <array>
#include <cstdint>

#include "console/console.h"
#include "pc/data_segment.h"
#include "pc/text_bytes.h"

namespace editor {

// What the editing session is given.
struct SessionArgs {
    int windowTop, windowLeft, windowBottom, windowRight;
    std::uint8_t windowAttr;
    std::uint16_t textBase, textCapacity, flowOption;
    bool directVideo;
};

// A screen position; every key handler takes one and gives one back.
struct Cursor {
    int row;
    int col;
};

inline constexpr std::uint16_t noBlock = 0xFFFF;
using pc::bytes::blank;
using pc::bytes::formFeed;
inline constexpr int maxTabStops = 15;
inline constexpr int helpLineCount = 66;

// Margins are screen columns; the derived values travel with them, saved and restored in one piece.
struct MarginSet {
    std::uint8_t leftMargin = 0;
    std::uint8_t rightMargin = 0;
    std::uint16_t marginIndent = 0;  // leftMargin - windowLeft
    std::uint16_t marginTail = 0;    // windowRight - rightMargin
    std::uint16_t marginWidth = 0;   // rightMargin - leftMargin + 1
    std::uint8_t marginState = 0;    // 0 window edges, 1 L found, 2 L and R found, 3 letters in error
};

// The session's values, all but its links to the machine: a host may keep
// them at a key wait and put them back in a later run of the editor.
struct SessionValues : MarginSet {
    explicit SessionValues(const editor::SessionArgs& args);

    // Window geometry, fixed for the session (0-based screen coordinates inside any border).
    int windowTop, windowLeft, windowBottom, windowRight;
    int commandRow;   // windowBottom - 1: the command line and ruler row
    int lastTextRow;  // windowBottom - 2
    int textRows;     // rows windowTop .. lastTextRow
    std::uint16_t lineWidth, lineLast, screenBytes, pageStep;
    std::uint8_t textAttr;
    std::uint16_t flowOption;
    std::uint8_t directVideo;

    // The text image: 16-bit offsets in the data segment.
    std::uint16_t textBase, textCapacity;
    std::uint16_t textEnd = 0;      // last byte of the END record, its NUL
    std::uint16_t textLimit = 0;    // highest value textEnd may take
    std::uint16_t scratchBase = 0;  // the top byte; the command line record follows it
    std::uint16_t screenTop = 0, screenBottom = 0;
    std::uint16_t cursorPtr = 0, lineStart = 0, lineEnd = 0;
    std::uint16_t blockStart = noBlock, blockEnd = noBlock;

    // Modes, each 0 or 1.
    std::uint8_t insertMode = 0, wrapMode = 0, enterMode = 0, graphicMode = 0;
    std::uint8_t commandMode = 0, tabsMode = 0, modifiedFlag = 0;

    // Ruler, tab stops and the saved margin set.
    MarginSet savedMargins;
    std::array<std::uint8_t, 80> rulerText{};
    std::uint8_t tabCount = 0;
    std::array<std::uint8_t, maxTabStops> tabStops{};
    std::uint8_t rulerError = 0;  // 0 none, 1 "??? Margins ignored", 2 "Max 15 TABS allowed"

    // The flow engine.
    std::uint16_t flowSource = 0, flowSourceEnd = 0;
    std::uint16_t flowRecord = 0, flowWrite = 0, flowCount = 0;
    std::uint16_t flowStop = 0, flowRestore = 0, flowStoppedAt = 0;
    std::uint8_t paragraphMark = 0;

    // Message row and the command-mode marker.
    std::uint8_t messageHold = 0;
    std::uint8_t markerState = 0;  // 0 none, 0xF7 show at savedCursor, 0x77 flip back
    Cursor savedCursor{0, 0};

    // Print paging.
    std::uint8_t linesPerPage = 0;
    std::array<char, 20> pagingPrompt{};

    // Help.
    std::array<const char*, helpLineCount> helpIndex{};
};

struct Session : SessionValues {
    Session(const pc::DataSegment& data, console::Console& screen, const editor::SessionArgs& args);

    // The byte at an address of the text buffer. Addresses are 16-bit offsets in the
    // data segment: at() wraps its argument, and the address fields above wrap on
    // assignment, as the 8086's registers do.
    std::uint8_t& at(int address) const { return ds[address]; }

    pc::DataSegment ds;
    console::Console& con;
};

// Abandons the current key: thrown by raiseError, caught at the key loop.
struct RaisedError {
    const char* message;
};

}  // namespace editor
