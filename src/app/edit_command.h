#pragma once
// `ched FILE`: edits a real file in the terminal, with ched as the editor's host.
#include <CLI/CLI.hpp>
#include <string>

namespace app {

struct EditOptions {
    std::string file;
    std::string colour = "0x07";
    bool reverse = false, noBorder = false, bios = false, mono = false;
    int flow = 0;
    std::string window = "1,1,25,80";
    std::string eol;
    std::string encoding = "auto";
    int escDelay = 25;
};

void addEditOptions(CLI::App& cli, EditOptions& options);

// Returns the exit code; throws std::invalid_argument on a bad option value.
int editFile(const EditOptions& options);

}  // namespace app
