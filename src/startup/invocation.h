#pragma once
// Start-up and the host protocol: the command tail, the window check, the run
// sequence around the editing session, and the result record.
#include <cstdint>
#include <functional>
#include <optional>

#include "console/console.h"
#include "editor/session_state.h"
#include "key_loop/key_loop.h"
#include "pc/data_segment.h"
#include "pc/loader.h"

namespace startup {

using editor::SessionArgs;
using pc::DataSegment;

// Offsets in the editor's data segment.
inline constexpr std::uint16_t resultRecordOffset = 0x0010;  // textOffset, resultLength, status
inline constexpr std::uint16_t nameFieldOffset = 0x0020;     // 24 characters and a NUL
inline constexpr std::uint16_t textBufferOffset = 0x0100;
inline constexpr std::uint16_t textCapacity = 60500;
inline constexpr std::uint32_t requiredMemory = 62976;
inline constexpr int maxNameLength = 24;
using key_loop::bufferTooSmallResult;

// The editing session: 0 quit, -7 buffer too small, else the exported length.
using SessionEntry = std::function<std::int16_t(const DataSegment&, console::Console&, const SessionArgs&)>;

// The decoded command tail.
struct Tail {
    int nameLength = 0;  // characters kept, blanks not counted (may exceed the field)
    std::uint16_t optionWord = 0, topLeft = 0, bottomRight = 0, resultSegment = 0, resultOffset = 0;
};

struct WindowRect {
    int top, left, bottom, right;
};

// Reads the tail from the prefix's tail area and copies the name into the name
// field. Nothing when the area holds no NUL-ended name followed by five words.
std::optional<Tail> decodeTail(const DataSegment& ds, std::uint16_t pspSegment);

// What the session is given for the option word and the window: the window
// inside the border when one is drawn, the attribute, the flow option, how rows are painted.
SessionArgs sessionArgsFor(std::uint16_t optionWord, WindowRect window);

// The colour rule and bit 1's reversal.
std::uint8_t windowAttribute(std::uint16_t optionWord);
WindowRect decodeCorners(std::uint16_t topLeft, std::uint16_t bottomRight);
bool windowIsValid(const WindowRect& w);

// Appends 128 - (length mod 128) ^Z bytes after the text; returns the padded length.
std::uint16_t padText(const DataSegment& ds, std::uint16_t text, std::uint16_t length);

// The editor program's entry, as the loader runs it.
void editorProgram(pc::Pc& pc, const pc::ProgramStart& start, const SessionEntry& session);

}  // namespace startup
