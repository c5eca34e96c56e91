#pragma once
// `ched FILE`: edits a real file in the terminal, with ched as the editor's host.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/option_table.h"
#include "host/result_status.h"
#include "launch/start_modes.h"

namespace app {

struct EditOptions {
    std::string file;
    std::string colour = "0x07";
    bool reverse = false, noBorder = false, bios = false, mono = false;
    int flow = 2;  // keep the lines as they are, wrap while typing
    std::optional<std::string> window;  // fitted to the terminal unless given
    std::string eol;
    std::string encoding = "auto";
    int escDelay = 25;
    bool classic = false;  // the editor's own start rather than the ready one
    int tabWidth = 8;      // the ready start's tab stops
    std::optional<int> line;  // +LINE: the file's line to start on
    launch::StartModes start;              // the modes to begin in
    std::vector<std::uint16_t> startKeys;  // typed after them
    std::vector<std::string> notices;      // shown when the editor starts
};

// Throws std::invalid_argument when an option's value is not one ched takes.
void checkEditOptions(const EditOptions& options);

// Takes a +LINE argument out of the arguments (the program's name first),
// wherever it stands; nothing when there is none.
std::optional<int> takeLineArgument(std::vector<std::string>& args);

// The smallest window the editor takes, its border included.
inline constexpr int leastWindowRows = 6, leastWindowCols = 20;

// The largest window (TOP,LEFT,BOTTOM,RIGHT) a terminal of rows x cols shows,
// up to the whole screen and no smaller than the least window. A window
// without a border leaves the terminal's last column to the marks of rows
// whose line goes on in the next row.
std::string windowForTerminal(int rows, int cols, bool readOnly, bool noBorder = false);

// The options of `ched FILE`, each writing into options.
std::vector<Option> editOptionTable(EditOptions& options);

// Returns the exit code; throws std::invalid_argument on a bad option value,
// before anything else happens.
int editFile(const EditOptions& options);

// What an editor status that neither filed nor quit means, for a person.
std::string statusMessage(host::ResultStatus status);

}  // namespace app
