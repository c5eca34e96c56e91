/*
 * Keeps a Session's margins in step: resets them to the window edges, derives indent, tail and an
 * inclusive width (margins 4 and 74 give 71), and copies the MarginSet part to and from
 * savedMargins.
 */
#include "ruler/ruler.h"

namespace ruler {

void resetMargins(Session& s) {
    s.marginState = 0;
    s.leftMargin = static_cast<std::uint8_t>(s.windowLeft);
    s.rightMargin = static_cast<std::uint8_t>(s.windowRight);
}

void computeMarginValues(Session& s) {
    s.marginIndent = s.leftMargin - s.windowLeft;
    s.marginTail = s.windowRight - s.rightMargin;
    s.marginWidth = s.rightMargin - s.leftMargin + 1;
}

void saveMargins(Session& s) { s.savedMargins = static_cast<const editor::MarginSet&>(s); }

void restoreMargins(Session& s) { static_cast<editor::MarginSet&>(s) = s.savedMargins; }

}  // namespace ruler
