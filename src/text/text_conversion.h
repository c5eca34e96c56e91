#pragma once
// Conversion between host text (CR LF lines, tabs, form-feed page marks) and the line image.
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/session_state.h"

namespace text {

inline constexpr char userPageMarkText[] = "\x0C.... USER PAGE ....";
inline constexpr char autoPageMarkText[] = "\x0C.... AUTO PAGE ....";

// True when the record is an automatic page-mark line: a form feed, the rest of
// the automatic mark's text in either letter case (cut at the record's end), blanks.
bool isAutoMarkRecord(const editor::Session& s, std::uint16_t record);

// A record's bytes as filing leaves them: the text of each page mark in it
// turned into BEL (a user mark) or a blank (an automatic one), then blanks. A
// record holding nothing but such a mark is filed as its form feed (and BEL).
std::string preparedRecord(const editor::Session& s, std::uint16_t record);

// How filing writes a record, decided from its prepared bytes alone (one owner
// for the export and for the host's rebuild): a form feed, then BEL (a user
// mark) or a blank (an automatic one), then blanks is a page mark, filed as its
// form feed (and BEL); any other record is a line, filed as its bytes up to the
// last that is not a blank, then CR LF.
enum class RecordKind { line, userMark, automaticMark };
struct RecordFiling {
    RecordKind kind;
    std::size_t kept;        // the record's bytes filed from its start: none for a mark
    std::string_view after;  // what follows them: CR LF, or the mark's form feed (and BEL)
};
RecordFiling filingOf(std::string_view prepared);
// The bytes filed for a prepared record.
std::string filedRecord(std::string_view prepared);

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

}  // namespace text
