/*
 * Builds a session from its arguments: SessionValues derives the fixed geometry from the window
 * corners, then Session binds the data segment and console and sets the console's text area.
 */
#include "editor/session_state.h"

namespace editor {

// Example: rows 1..24 and columns 0..79 give textRows 22, lineWidth 80, screenBytes 1760 and
// pageStep 1680; later initializers read earlier members, so the declaration order must stay.
SessionValues::SessionValues(const SessionArgs& args)
    : windowTop(args.windowTop),
      windowLeft(args.windowLeft),
      windowBottom(args.windowBottom),
      windowRight(args.windowRight),
      commandRow(args.windowBottom - 1),
      lastTextRow(args.windowBottom - 2),
      textRows(args.windowBottom - 1 - args.windowTop),
      lineWidth(args.windowRight - args.windowLeft + 1),
      lineLast(lineWidth - 1),
      screenBytes(textRows * lineWidth),
      pageStep(screenBytes - lineWidth),
      textAttr(args.windowAttr),
      flowOption(args.flowOption),
      directVideo(args.directVideo ? 1 : 0),
      textBase(args.textBase),
      textCapacity(args.textCapacity) {}

Session::Session(const pc::DataSegment& data, console::Console& screen, const SessionArgs& args)
    : SessionValues(args), ds(data), con(screen) {
    con.setTextArea(windowTop, windowLeft, lastTextRow, windowRight);
}

}  // namespace editor
