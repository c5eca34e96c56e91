#pragma once
// Whether the editor holds a text in the plan's window, and, for a section it
// cannot hold, which line is too long and what to do: the one reason a
// section is refused.
#include <cstddef>
#include <string>

#include "editing/edit_plan.h"
#include "editing/sectioned_file.h"
#include "staging/text_form.h"

namespace editing {

// Whether the editor takes the staged text in the plan's window.
bool editorHolds(const staging::StagedText& staged, const EditPlan& p);

// Why the editor refuses section `at` (the whole file's, when it is one
// section): its longest line is longer than the editor holds in the window.
// In a sentence with what to do, and short enough for the message row.
std::string tooLongALine(const SectionedFile& file, SectionIndex at, int width);
std::string tooLongALineShort(const SectionedFile& file, SectionIndex at, int width);

}  // namespace editing
