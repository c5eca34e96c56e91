#pragma once
// A cheap look at a TOML text before a parser builds anything from it: how
// deep its nesting goes. A parser takes each level of a dotted key, a table
// header or a nested array or inline table by recursion, so a hostile file
// could exhaust the stack.
#include <cstdint>
#include <optional>
#include <string_view>

namespace cli {

// The line (from 1) where the text first nests deeper than limit, counting the
// arrays and inline tables open at once and the dots of the key being read;
// nothing when it never does. Strings and comments are skipped.
std::optional<std::uint32_t> lineNestedDeeperThan(std::string_view text, std::size_t limit);

}  // namespace cli
