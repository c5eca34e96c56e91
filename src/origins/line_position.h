#pragma once
// Where a line of the file stands among the editor's lines: a file line longer
// than the window takes as many editor lines as the editor gives it.
#include <string>

#include "origins/text_form.h"
#include "origins/unedited_filing.h"

namespace origins {

// The editor line (1-based) that file line `line` (1-based) begins on; a line
// past the end gives the line after the editor's last.
int editorLineOf(const std::string& fileBytes, const StagedText& staged, int line, UneditedFiling& unedited);

}  // namespace origins
