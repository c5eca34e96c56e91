#pragma once
// The names of ched's own files beside the user's: temporaries and rescues,
// always short enough for the file system whatever the user's name is.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace disk {

// stem + suffix, the stem cut (never inside a UTF-8 character) so that the
// whole fits in one name.
std::string fittingName(const std::string& stem, const std::string& suffix);

// A mkstemp pattern for a temporary beside file, hidden by a leading dot.
std::filesystem::path tempPatternBeside(const std::filesystem::path& file);

// Calls each with the name of every entry of the directory (`.` for an empty
// path); false when the directory cannot be read to its end. Names only: a
// directory of many files costs a look at each name, no path built for it.
bool forEachNameIn(const std::filesystem::path& dir, const std::function<void(std::string_view)>& each);

// The names a rescue of name may take, in order: NAME.save, then NAME.save.1,
// NAME.save.2, ... up to a thousand; none when NAME.save is too long a name.
std::vector<std::filesystem::path> rescueNames(const std::filesystem::path& name);

// The first of rescueNames that does not exist yet, if any.
std::optional<std::filesystem::path> freeRescueName(const std::filesystem::path& name);

// The rescues of name that exist beside it, in order.
std::vector<std::filesystem::path> rescuesOf(const std::filesystem::path& name);

}  // namespace disk
