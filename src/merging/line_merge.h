#pragma once
// The user's text merged, line by line, with the file as another program left
// it, both made from the same text: the file as read, or as last saved. The
// user's side is known, not guessed: a line of the file the user left alone
// is that line wherever it went, and any other line is new; a line typed
// before the last save and left alone since is told by its bytes. The other
// program's side is a line diff of the file, its new lines told by their
// bytes. The merge itself is libgit2's (see git_library.h): a change of one
// side that meets or touches a different change of the other is a conflict,
// and then nothing is merged; the same change made on both sides is one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "merging/git_library.h"
#include "origins/kept_lines.h"

namespace merging {

struct LineMerge {
    std::optional<std::string> merged;       // when nothing conflicts
    std::size_t conflicts = 0;               // otherwise how many changes do,
    std::vector<std::size_t> conflictLines;  // and the line of the user's text each begins on, 1-based
    std::vector<Hunk> oursToMerged;          // where the user's lines went in the merged text
    // The merged text's line that the user's line is, or stands nearest (0-based).
    std::size_t mergedLineOf(std::size_t oursLine) const;
};

// base and ours know which of their lines are the file's as read; theirs is
// the file as it is now. Throws MergeUnavailable when libgit2 cannot be loaded.
LineMerge mergeLines(const origins::SavedText& base, const origins::SavedText& ours, std::string_view theirs);

}  // namespace merging
