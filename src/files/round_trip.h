#pragma once
// Gives back every line the user did not edit exactly as the file had it. The
// text the editor filed is compared line by line with the text it files for the
// file unedited; every file line whose filed lines all came through unchanged,
// and in one piece, keeps its original bytes, its own line end included. Lines
// the user edited or added are written in the file's form.
#include <string>
#include <vector>

#include "files/text_form.h"
#include "files/unedited_filing.h"

namespace app {

class RoundTrip {
public:
    RoundTrip(const std::string& fileBytes, const StagedText& staged, UneditedFiling& unedited);

    // The file's new bytes for the text the editor filed (its ^Z padding removed).
    std::string restore(const std::string& filed) const;
    // How many lines the editor needs for the file.
    int editorLines() const;

private:
    // A line of the file (or, where the editor joins lines, the whole file) and
    // the lines the editor files for it.
    struct Unit {
        std::string original;
        std::vector<std::string> filed;
    };
    std::vector<Unit> units_;
    std::string suffix_;  // ^Z bytes at the file's end, which the editor drops
    StagedText staged_;
};

}  // namespace app
