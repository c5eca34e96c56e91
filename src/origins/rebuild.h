#pragma once
// The file's new bytes, rebuilt from the image the editor filed and the origin
// of each of its bytes. A run of bytes whose origins follow each other in the
// file gives back exactly those file bytes (tabs, blanks, characters, the
// line's own line end, form feeds, ^Z); records that came from one long line
// join again while they stay together; typed bytes are written in the file's
// form, and an edited or new line ends with the file's line end. It knows
// which of its lines are the file's, whole.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "origins/kept_lines.h"
#include "origins/origin_shadow.h"
#include "staging/text_form.h"

namespace origins {

// Nothing when the image does not file as `filed` (the text the editor filed,
// without padding). pasted: the pieces the image's pasted bytes stand for;
// pushedOut: the file's blanks a shift pushed off a record's end, which stay
// in their line.
std::optional<SavedText> rebuildFile(std::string_view fileBytes, const staging::StagedText& staged, const Image& loaded,
                                     const Image& last, const std::string& filed,
                                     const std::vector<staging::PastedPiece>& pasted = {},
                                     const std::vector<std::uint32_t>& pushedOut = {});

// The file's new bytes: rebuilt where the shadow followed the text, else the
// filed text in the file's form, none of its lines known for the file's.
SavedText savedText(std::string_view fileBytes, const staging::StagedText& staged, const OriginShadow& shadow,
                    const std::string& filed);

// Lines first .. first + count - 1 (from 1) of the file's new bytes as
// savedText gives them, without their line ends (fewer past the text's end):
// rebuilt only as far as they reach.
std::vector<std::string> savedLines(std::string_view fileBytes, const staging::StagedText& staged,
                                    const OriginShadow& shadow, std::size_t first, std::size_t count);

// What the editor files for an image: each record as text::filedRecord files it.
std::string filedForm(const Image& image);

}  // namespace origins
