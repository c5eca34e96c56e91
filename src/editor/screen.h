#pragma once
// Puts the session on the screen: row painting, colours, messages, the status fields and the marker.
#include <cstdint>

#include "editor/session_state.h"

namespace editor {

std::uint16_t cellAddress(const Session& s, int row, int col);
void locateCursor(Session& s, Cursor cursor);
std::uint8_t rowAttribute(const Session& s, int row, std::uint16_t address);

// Paints count rows from firstRow; text is the source only for the message row.
void paintRows(Session& s, int firstRow, int count, const char* text = nullptr);
void paintWindow(Session& s);
void showMessage(Session& s, const char* text);

// Moves a row off the START and END lines.
int boundCursorRow(Session& s, int row);
Cursor refreshMessage(Session& s, Cursor cursor);
void refreshStatus(Session& s, Cursor cursor);
void drawMarker(Session& s);

// The character a text row shows at a column: its record's byte, or a blank on
// the END line's last cell and below the END line.
std::uint8_t shownCharacter(const Session& s, int row, int col);

// The fill attribute of the scrolls made while editing.
std::uint8_t scrollFill(const Session& s);

}  // namespace editor
