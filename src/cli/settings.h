#pragma once
// The settings file: the options a user always gives, and how the editor is to
// begin, read before the command line so that the command line overrides them.
#include <filesystem>
#include <string>
#include <vector>

#include "cli/edit_options.h"

namespace cli {

// $XDG_CONFIG_HOME/ched/settings.toml, or ~/.config/ched/settings.toml.
std::filesystem::path settingsFile();

// Reads the file, when there is one, into the options. Returns a line for
// each problem ("settings.toml:LINE: what"); a setting with a problem is left out, and
// a file that cannot be read as a whole leaves every option as it was.
std::vector<std::string> loadSettings(const std::filesystem::path& file, EditOptions& options);

}  // namespace cli
