/*
 * The message row's fixed texts. Their trailing blanks overwrite the longer text shown before, and
 * paintRows stops at each one's closing zero.
 */
#pragma once
// The fixed 19-character texts of the message row, trailing blanks included.

namespace editor::msg {

// Shown again by refreshMessage once a message's hold has run out.
inline constexpr char hint[] = "FNs: 1H 2I 4Q 5D 9F";
// Takes hint's place while tabs mode is on.
inline constexpr char tabsHint[] = "TABS:(Esc)Enter    ";
inline constexpr char bufferFull[] = "BUFFER is full.....";
inline constexpr char trySmallerBlock[] = "Try smaller block  ";
inline constexpr char bufferTooSmall[] = "BUFFER is too small";
inline constexpr char lineAlreadyFull[] = "Line already full  ";
inline constexpr char cannotAlterPaging[] = "Cannot alter paging";
inline constexpr char notAllowedHere[] = "Not allowed here   ";
inline constexpr char atEndOfFile[] = "At END-of-FILE !!!!";
inline constexpr char areYouSure[] = "Are you sure? (y/n)";
inline constexpr char fieldInMargin[] = "Field is in margin ";
inline constexpr char noBlock[] = "No block defined   ";
inline constexpr char oldBlockStillSet[] = "Old block still set";
inline constexpr char badTarget[] = "bad TARGET location";
inline constexpr char pagingKeys[] = "Enter  Esc (^d=del)";
inline constexpr char helpKeys[] = "\x18 or \x19--Esc to exit";
inline constexpr char notRecognized[] = "CMND not recognized";
inline constexpr char notFound[] = "NOT FOUND          ";
inline constexpr char marginsIgnored[] = "??? Margins ignored";
inline constexpr char tooManyTabs[] = "Max 15 TABS allowed";

}  // namespace editor::msg
