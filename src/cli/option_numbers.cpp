/*
 * Reads one option number and refuses any text that it does not wholly consume.
 */
#include "cli/option_numbers.h"

#include <stdexcept>

#include "launch/key_script.h"

namespace cli {

unsigned long parseNumber(const std::string& text, unsigned long max, const std::string& what) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used, text.starts_with("0x") || text.starts_with("0X") ? 16 : 10);
    } catch (const std::exception&) { used = 0; }
    // stoul accepts a sign and would wrap a minus, so both are refused; for example, "0x17" gives
    // 23.
    if (text.empty() || used != text.size() || text[0] == '-' || text[0] == '+' || value > max)
        throw std::invalid_argument(what + ": bad number: " + launch::quotedShort(text));
    return value;
}

}  // namespace cli
