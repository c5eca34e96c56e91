/*
 * Makes and finds ched's own names beside a user's file, each within NAME_MAX. Temporaries get a
 * hidden mkstemp pattern. Rescues are numbered NAME.save, NAME.save.1 and so on, capped both by
 * maxRescues and by the longest name that fits. rescuesTaken maps these numbers onto what exists,
 * by one directory scan or, if that fails, one look-up per name; freeRescueName and rescuesOf read
 * their answers from it.
 */
#include "disk/own_names.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <memory>

namespace disk {

namespace fs = std::filesystem;

namespace {

constexpr int maxRescues = 1000;

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The file name of a rescue of name: NAME.save for n = 0, NAME.save.n after.
std::string rescueFileName(const fs::path& name, int n) {
    const std::string base = name.filename().string() + ".save";
    return n == 0 ? base : base + "." + std::to_string(n);
}

// How many rescue names name may take: as many as fit in a file name.
int rescueCount(const fs::path& name) {
    const std::size_t base = rescueFileName(name, 0).size();
    int n = 0;
    // Counts decimal digits, enough below maxRescues. With NAME_MAX 255, a 253-byte base fits as
    // it is, and ".1" to ".9" make 255 bytes; ".10" makes 256, so the count is 10. A base over 255
    // bytes gives 0 names.
    const auto digits = [](int n) { return n < 10 ? 1U : n < 100 ? 2U : 3U; };
    while (n < maxRescues && base + (n == 0 ? 0 : 1 + digits(n)) <= NAME_MAX) ++n;
    return n;
}

// The number of a rescue of name this file name is, or -1.
int rescueNumber(const std::string& base, const std::string& file) {
    if (file.compare(0, base.size(), base) != 0) return -1;
    if (file.size() == base.size()) return 0;
    const std::string digits = file.substr(base.size());
    // The suffix must be a dot and one to three digits with no leading zero, so NAME.save.0 and
    // NAME.save.01 are not rescues and each number has one spelling.
    if (digits.size() < 2 || digits.size() > 4 || digits[0] != '.' || digits[1] == '0' ||
        !std::all_of(digits.begin() + 1, digits.end(), ::isdigit))
        return -1;
    return std::stoi(digits.substr(1));
}

// For each rescue name of name, whether something has it. The directory is
// read once where it can be: that costs less than a look-up for every name.
std::vector<bool> rescuesTaken(const fs::path& name) {
    std::vector<bool> taken(static_cast<std::size_t>(rescueCount(name)), false);
    const std::string base = rescueFileName(name, 0);
    const bool read = forEachNameIn(name.parent_path(), [&](std::string_view file) {
        if (!file.starts_with(base)) return;
        const int n = rescueNumber(base, std::string(file));
        if (n >= 0 && n < static_cast<int>(taken.size())) taken[static_cast<std::size_t>(n)] = true;
    });
    // A directory that cannot be read to its end falls back to a look-up per name; symlink_status
    // counts a dangling link as taken.
    if (read) return taken;
    std::error_code ec;
    for (std::size_t n = 0; n < taken.size(); ++n)
        taken[n] = fs::exists(fs::symlink_status(name.parent_path() / rescueFileName(name, static_cast<int>(n)), ec));
    return taken;
}

}  // namespace

bool forEachNameIn(const fs::path& dir, const std::function<void(std::string_view)>& each) {
    // An empty parent path, as for a bare file name, means the working directory; the unique_ptr
    // closes the stream on every return.
    const std::unique_ptr<DIR, int (*)(DIR*)> opened(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!opened) return false;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(opened.get());
        if (entry == nullptr) return errno == 0;
        const std::string_view file(entry->d_name);
        if (file != "." && file != "..") each(file);
    }
}

std::string fittingName(const std::string& stem, const std::string& suffix) {
    // The inner min stops the subtraction from wrapping when the suffix alone exceeds NAME_MAX;
    // keep is then 0 and only the suffix is returned.
    std::size_t keep = std::min(stem.size(), NAME_MAX - std::min<std::size_t>(suffix.size(), NAME_MAX));
    while (keep > 0 && keep < stem.size() && continuationByte(stem[keep])) --keep;
    return stem.substr(0, keep) + suffix;
}

fs::path tempPatternBeside(const fs::path& file) {
    // Only the stem is cut, so the six X's that mkstemp needs stay at the end.
    return file.parent_path() / fittingName("." + file.filename().string(), ".ched-XXXXXX");
}

std::vector<fs::path> rescueNames(const fs::path& name) {
    std::vector<fs::path> names;
    for (int n = 0; n < rescueCount(name); ++n) names.push_back(name.parent_path() / rescueFileName(name, n));
    return names;
}

std::optional<fs::path> freeRescueName(const fs::path& name) {
    const std::vector<bool> taken = rescuesTaken(name);
    const auto free = std::find(taken.begin(), taken.end(), false);
    if (free == taken.end()) return std::nullopt;
    return name.parent_path() / rescueFileName(name, static_cast<int>(free - taken.begin()));
}

std::vector<fs::path> rescuesOf(const fs::path& name) {
    const std::vector<bool> taken = rescuesTaken(name);
    std::vector<fs::path> found;
    for (std::size_t n = 0; n < taken.size(); ++n)
        if (taken[n]) found.push_back(name.parent_path() / rescueFileName(name, static_cast<int>(n)));
    return found;
}

}  // namespace disk
