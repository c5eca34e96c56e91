#pragma once
// `ched run`: one editor run in a fresh emulated PC, driven by a key script, reported as JSON.
#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace app {

struct RunOptions {
    std::string name;
    std::string optionWord = "0x0700";
    std::string corners = "101,2580";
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

CLI::App* addRunCommand(CLI::App& cli, RunOptions& options);

// Prints the report; throws std::invalid_argument on a bad option value.
void runHeadless(const RunOptions& options, std::ostream& out);

}  // namespace app
