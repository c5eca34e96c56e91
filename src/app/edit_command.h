#pragma once
// `ched FILE`: edits a real file in the terminal, with ched as the editor's host.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/edit_options.h"
#include "launch/start_modes.h"
#include "startup/result_status.h"

namespace app {

// Returns the exit code; throws std::invalid_argument on a bad option value,
// before anything else happens.
int editFile(const cli::EditOptions& options);

// What an editor status that neither filed nor quit means, for a person.
std::string statusMessage(startup::ResultStatus status);

}  // namespace app
