/*
 * Makes file names beside a given file: a hidden temporary-file pattern and numbered rescue names.
 * Names stay within NAME_MAX bytes, and freeRescueName and rescuesOf scan the same candidate list.
 */
#include "files/own_names.h"

#include <climits>

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr int maxRescues = 1000;

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string fittingName(const std::string& stem, const std::string& suffix) {
    // Only the stem is trimmed; a cut landing on a UTF-8 continuation byte moves left so the whole
    // sequence is dropped.
    std::size_t keep = std::min(stem.size(), NAME_MAX - std::min<std::size_t>(suffix.size(), NAME_MAX));
    while (keep > 0 && keep < stem.size() && continuationByte(stem[keep])) --keep;
    return stem.substr(0, keep) + suffix;
}

fs::path tempPatternBeside(const fs::path& file) {
    return file.parent_path() / fittingName("." + file.filename().string(), ".ched-XXXXXX");
}

std::vector<fs::path> rescueNames(const fs::path& name) {
    const std::string base = name.filename().string() + ".save";
    std::vector<fs::path> names;
    for (int n = 0; n < maxRescues; ++n) {
        const std::string rescue = n == 0 ? base : base + "." + std::to_string(n);
        // Higher numbers only lengthen the name, so the first too-long candidate ends the list.
        if (rescue.size() > NAME_MAX) break;
        names.push_back(name.parent_path() / rescue);
    }
    return names;
}

std::optional<fs::path> freeRescueName(const fs::path& name) {
    std::error_code ec;
    for (const fs::path& rescue : rescueNames(name))
        if (!fs::exists(fs::symlink_status(rescue, ec))) return rescue;
    return std::nullopt;
}

std::vector<fs::path> rescuesOf(const fs::path& name) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const fs::path& rescue : rescueNames(name))
        if (fs::exists(fs::symlink_status(rescue, ec))) found.push_back(rescue);
    return found;
}

}  // namespace app
