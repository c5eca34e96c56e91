#pragma once
// Numbers in option values, as both commands take them.
#include <string>

namespace cli {

// A decimal or 0x-hexadecimal number no larger than max; throws
// std::invalid_argument naming the option otherwise.
unsigned long parseNumber(const std::string& text, unsigned long max, const std::string& what);

}  // namespace cli
