/*
 * Checks whether the editor can take a staged text in a plan's window. When it cannot, it builds
 * the long and the short message that name the section's longest line, its length and the most
 * bytes that fit. Both messages get their numbers from longestLine.
 */
#include "editing/section_fit.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "editing/sections.h"
#include "editing/unedited_filing.h"
#include "editor/text_image.h"
#include "startup/file_loading.h"
#include "startup/protocol_words.h"

namespace editing {

bool editorHolds(const staging::StagedText& staged, const EditPlan& p) {
    if (!staged.holdsBytes()) return false;  // staged too big for the editor's buffer
    const int width = p.lineWidth();
    // The quick check comes first. Otherwise the text must cut into exactly one section at this
    // width, and the session's unedited filing must accept its bytes.
    return surelyHeld(staged.bytes, width, startup::OptionWord::of(p.optionWord).flow) ||
           (cutIntoSections(staged, width, editorLimits(width)).size() == 1 &&
            editing::UneditedFiling(p.session)(staged.bytes));
}

namespace {

// The section's longest line (its number in the file, its bytes) and the most
// bytes the editor holds in one line in the window.
struct LongestLine {
    std::string line, length, most;
};

LongestLine longestLine(const SectionedFile& file, SectionIndex at, int width) {
    const std::string_view bytes = file.original(at);
    std::size_t longest = 0, longestAt = 0, line = 0;
    for (std::size_t begin = 0; begin < bytes.size(); ++line) {
        const std::size_t end = std::min(bytes.find_first_of("\r\n", begin), bytes.size());
        // The strict > keeps the first of several equally long lines.
        if (end - begin > longest) std::tie(longest, longestAt) = std::pair(end - begin, line);
        begin = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    // The lesser of the buffer's room (less one found record and one byte) and the lines the
    // buffer loads at this width times the width.
    const auto most = std::min(static_cast<long long>(startup::textCapacity - startup::foundRecordSize - 1),
                               static_cast<long long>(editor::linesThatLoad(width, startup::textCapacity)) * width);
    // longestAt counts from 0 within the section, and firstLineOf counts from 1, so their sum is
    // the line's number in the file.
    return {withCommas(static_cast<long long>(file.firstLineOf(at) + longestAt)),
            withCommas(static_cast<long long>(longest)), withCommas(most)};
}

}  // namespace

std::string tooLongALine(const SectionedFile& file, SectionIndex at, int width) {
    const LongestLine l = longestLine(file, at, width);
    return "line " + l.line + " is too long for the editor: it has " + l.length + " bytes, and at most about " +
           l.most + " fit in one line in this window; split the line with another tool, or widen the window";
}

std::string tooLongALineShort(const SectionedFile& file, SectionIndex at, int width) {
    const LongestLine l = longestLine(file, at, width);
    return "Line " + l.line + " has " + l.length + " bytes, the editor holds " + l.most + ": not shown";
}

}  // namespace editing
