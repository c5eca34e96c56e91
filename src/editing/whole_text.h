#pragma once
// The file's whole text as a save writes it: each section's bytes where they
// are kept (the file as read, or the section's text now), in parts, with the
// lines that are the file's own counted in the whole file's lines.
#include "disk/text_parts.h"
#include "origins/kept_lines.h"

namespace editing {

struct WholeText {
    disk::TextParts bytes;
    origins::KeptLines kept;

    // The text in one piece, for a merge.
    origins::SavedText joined() const { return {bytes.joined(), kept}; }
};

}  // namespace editing
