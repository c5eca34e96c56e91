#pragma once
// Whether a saved file reads as the lines the editor filed. The file is loaded
// again by the editor, in the same window; each line of that image (its records
// joined where the line goes on) must read as the same line of the image the
// editor filed: a line of one record on both sides byte for byte, blanks
// included (a tab loads as the blanks to its stop, so the blanks the editor
// showed come back as they were only where a tab was saved for exactly
// them); a longer one character for character, as the blanks where its rows
// meet are layout. The check the tests and the session fuzz target make on every line,
// the ones the keys reached too, of a text without page marks.
#include <optional>
#include <string>
#include <vector>

#include "origins/image_records.h"

namespace saved_checks {

// A line as the editor files it: its records' filed text without their line
// ends, one after another, and how many records it took.
struct FiledLine {
    std::string text;
    int records = 0;
    bool operator==(const FiledLine&) const = default;
};
std::vector<FiledLine> filedLines(const origins::Image& image);

// The first line of the reloaded image (loaded from `saved`) that does not
// read as the filed one, with what each side holds; nothing when every line
// does. Empty lines at the end are no text: a saved file ends its last line
// only where the file did.
std::optional<std::string> lineNotAsFiled(const origins::Image& filed, const origins::Image& reloaded);

}  // namespace saved_checks
