#pragma once
// ched's host side: builds the command tail, starts the editor in the emulated
// PC and reads back what it left, as any host of the editor would.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "key_loop/key_loop.h"
#include "pc/pc.h"
#include "startup/invocation.h"
#include "startup/protocol_words.h"

namespace launch {

// Where the host keeps its result cell.
inline constexpr std::uint16_t hostSegment = 0x0900;
inline constexpr std::uint16_t resultCellOffset = 0x0010;
inline constexpr std::uint32_t defaultMemory = 0x10000;

struct TailRequest {
    std::string name;
    std::uint16_t optionWord = 0x0700;
    std::uint16_t topLeft = startup::screenTopLeft.word(), bottomRight = startup::screenBottomRight.word();
};

// The tail bytes: name, NUL, option word, corners, result cell address.
std::vector<std::uint8_t> buildTail(const TailRequest& request);

struct ResultRecord {
    std::uint16_t textOffset, length, status;
};

struct EditorRun {
    int exitCode = 0;
    bool ended = true;         // false when the keys ran out while the editor waited
    bool endedByHost = false;  // the host ended it at the key loop to go on elsewhere: no result of the user's
    std::optional<std::pair<std::uint16_t, std::uint16_t>> resultCell;  // segment, record offset
    std::optional<ResultRecord> result;
    std::vector<std::uint8_t> text;  // the returned text, ^Z padding included
};

// Runs the editor with the tail and reads the cell at cellSegment:cellOffset.
EditorRun runEditor(pc::Pc& machine, const std::vector<std::uint8_t>& tail, std::uint32_t memoryBytes,
                    std::uint16_t cellSegment, std::uint16_t cellOffset, const startup::SessionEntry& session);

// The result cell a raw tail names, if its name is NUL-ended with five words after it.
std::optional<std::pair<std::uint16_t, std::uint16_t>> resultCellOf(const std::vector<std::uint8_t>& tail);

// The editor's own session; the observer, when given, sees it at every key wait.
startup::SessionEntry editorSession(key_loop::SessionObserver* observer = nullptr);

}  // namespace launch
