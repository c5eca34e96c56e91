#pragma once
// The line diff and the three-way file merge of libgit2, loaded the first
// time a merge needs them: most sessions never merge, and the library brings
// a dozen others with it that would cost every start of ched time and memory.
// Both take texts of lines that each end with LF.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace merging {

// The library could not be loaded.
struct MergeUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Lines [oldBegin, oldBegin + oldCount) of the old text became lines
// [newBegin, newBegin + newCount) of the new one (0-based); the lines between
// hunks are the same on both sides.
struct Hunk {
    std::size_t oldBegin, oldCount, newBegin, newCount;
    bool operator==(const Hunk&) const = default;
};
std::vector<Hunk> lineDiff(std::string_view from, std::string_view to);

// The merge of ours and theirs, both made from base: clean, or the text with
// each conflict between the usual markers (<<<<<<<, =======, >>>>>>>).
struct FileMerge {
    bool clean = false;
    std::string text;
};
FileMerge mergeFile(std::string_view base, std::string_view ours, std::string_view theirs);

}  // namespace merging
