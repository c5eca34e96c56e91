#pragma once
// Conversion between host text (CR LF lines, tabs, form-feed page marks) and the line image.
#include <cstdint>

#include "editor/session_state.h"

namespace host {

inline constexpr char userPageMarkText[] = "\x0C.... USER PAGE ....";
inline constexpr char autoPageMarkText[] = "\x0C.... AUTO PAGE ....";

// What a record beginning with a form feed files as: a user page mark (form
// feed + BEL), an automatic one (the form feed alone), or text.
enum class PageMark { none, user, automatic };
PageMark pageMarkOf(const editor::Session& s, std::uint16_t record);

// Builds START, the text lines and END from the NUL-ended host text at textBase.
// Returns true when the text was empty.
bool importText(editor::Session& s);

// Turns every form feed + BEL into a user page-mark line and drops lone form
// feeds, in place; end is the text's NUL, and its new address is returned.
std::uint16_t expandPageMarks(editor::Session& s, std::uint16_t end);

// The flow engine: turns the stream flowSource .. flowSourceEnd into line records after flowRecord.
void flowText(editor::Session& s);

// Writes the image as host text at textBase and returns its length.
std::uint16_t exportText(editor::Session& s);

}  // namespace host
