#pragma once
// The emulated 80 x 25 screen as a picture: SVG or HTML with code page 437's
// glyphs, the 16 PC colours, blinking cells and the cursor in its shape; or as
// plain UTF-8 text.
#include <filesystem>
#include <string>

#include "pc/pc.h"

namespace headless {

std::string screenSvg(const pc::Pc& machine);
std::string screenHtml(const pc::Pc& machine);
std::string screenText(const pc::Pc& machine);

// Writes the screen to path in the form its extension names (.svg, .html, .txt);
// throws std::invalid_argument for any other.
void writeScreenshot(const pc::Pc& machine, const std::filesystem::path& path);

}  // namespace headless
