#pragma once
// A file too big for the editor's buffer is edited one section at a time: a
// run of whole file lines that fills at most about half of what the editor
// holds, so that edits have room to grow. The sections are cut from the file's
// staged text once, at line ends only, so that the untouched sections put
// together are the file byte for byte.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "staging/text_form.h"

namespace editing {

// The most sections a file may have: a section's number is a key word in the journal.
inline constexpr std::size_t maxSections = 65536;

// Which section of the file, counted from 0 in the file's order: a number of
// its own, not to be taken for the line numbers, counts and offsets beside it.
struct SectionIndex {
    std::size_t value = 0;
    auto operator<=>(const SectionIndex&) const = default;
    // The section `n` on, or before for a negative n.
    SectionIndex operator+(std::ptrdiff_t n) const { return {value + static_cast<std::size_t>(n)}; }
};

// What one section may fill: editor lines (records of the window's width) and
// bytes in the editor's form.
struct SectionLimits {
    std::size_t lines;
    std::size_t bytes;
};

// What the editor holds in a window whose lines are lineWidth wide, and half of it.
SectionLimits editorLimits(int lineWidth);
SectionLimits sectionLimits(int lineWidth);

// Whether the editor surely holds a text (in its form: CR LF line ends) in such
// a window without running it to see: the load keeps the lines as they are
// (flow 0 or 2), no page mark grows it, and counting every line's bytes, one
// row more for each line and each tab, stays within what it holds.
bool surelyHeld(const std::string& editorBytes, int lineWidth, int flow);

// The pieces of the whole file's staged text one section holds: from
// firstPiece up to endPiece, the last of them a line end unless it is the file's last.
struct SectionBounds {
    std::size_t firstPiece, endPiece;
    bool operator==(const SectionBounds&) const = default;
};

// The file cut into sections within the limits: each holds at least one whole
// line, so a line longer than a section is a section of its own. A file with
// no bytes is one empty section.
std::vector<SectionBounds> cutIntoSections(const staging::StagedText& whole, int lineWidth, SectionLimits limits);

// The file bytes of one section.
std::string_view sectionBytes(std::string_view fileBytes, const staging::StagedText& whole, SectionBounds bounds);

// The file lines a staged text holds (a last line with no line end counts).
std::size_t linesOf(const staging::StagedText& staged, SectionBounds bounds);

}  // namespace editing
