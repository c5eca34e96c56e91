#pragma once
// Temporaries of ched's own that a killed session left beside a file: found
// by their names (.NAME.ched-XXXXXX), told from those of a live session by
// the lock every live one holds.
#include <filesystem>
#include <vector>

#include "disk/host_io.h"
#include "disk/opened_file.h"

namespace disk {

// Removes each temporary of the file's that no live session holds, where the
// file's text is saved (beside the file it is) and where its rescues are
// written (beside the name given). One whose text is nowhere else, neither in
// the file nor in a rescue, is kept as a rescue first. Returns the rescues made.
std::vector<std::filesystem::path> clearStaleTemporaries(const OpenedFile& opened, HostIo& io);

}  // namespace disk
