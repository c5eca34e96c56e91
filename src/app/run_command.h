#pragma once
// `ched run`: one editor run in a fresh emulated PC, driven by a key script, reported as JSON.
#include <string>
#include <vector>

#include "cli/option_table.h"

namespace app {

// The whole screen's corners as --corners takes them: "101,2580".
std::string fullScreenCorners();

struct RunOptions {
    std::string name;
    std::string optionWord = "0x0700";
    std::string corners = fullScreenCorners();
    std::string tailHex;
    std::vector<std::string> drives;
    std::string currentDrive = "C";
    bool mono = false;
    std::string memory;
    std::vector<std::string> faults;
    std::string keys;
    std::string keysFile;
    std::string screenshot;  // the final screen as a picture: .svg, .html or .txt
    bool check = false;      // the editor's invariants checked before every key
};

// The options of `ched run`, each writing into options.
std::vector<cli::Option> runOptionTable(RunOptions& options);

// The report, one line of JSON; throws std::invalid_argument on a bad option value.
std::string runHeadless(const RunOptions& options);

}  // namespace app
