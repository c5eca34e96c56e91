#pragma once
// The file lines an editing session left alone, as the origin shadow knows
// them: every record that held the line when it was loaded still stands, byte
// for byte and origin for origin, one after another in the last image. The
// rebuilt file must hold each of them whole, with its line end, in the order
// of the image: the check the tests and the session fuzz target make.
#include <string>
#include <vector>

#include "origins/kept_lines.h"
#include "origins/origin_shadow.h"
#include "staging/text_form.h"

namespace saved_checks {

// Each untouched line's bytes, from its first shown byte through its line end,
// in the order they stand in the last image.
std::vector<std::string> untouchedLines(const std::string& fileBytes, const staging::StagedText& staged,
                                        const origins::Image& loaded, const origins::Image& last);

// How many lines a text ends: CR LF, LF and a lone CR each end one.
int lineEndsIn(const std::string& text);

// The first untouched line the rebuilt file does not hold in order, if any.
std::optional<std::string> missingUntouchedLine(const std::string& rebuilt, const std::vector<std::string>& lines);

// What is amiss with the lines a saved text counts as the file's, which a
// merge takes for lines the user left alone: each must be its line of the
// file byte for byte (a copied line may be counted twice), and there must be
// at least as many as the untouched lines that stand as lines of their own in
// it (not after a page mark put before them, nor given a line end the file's
// last line had not; empty ones left out). Nothing when all is well.
std::optional<std::string> keptLinesAmiss(const std::string& fileBytes, const origins::SavedText& saved,
                                          const std::vector<std::string>& untouched);

}  // namespace saved_checks
