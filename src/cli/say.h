#pragma once
// Messages for a person, written straight to a file descriptor: the program
// carries no stream library for the few lines it ever prints.
#include <string_view>

namespace cli {

// Writes all of text to fd (STDERR_FILENO unless told); a write that fails is
// let go, as there is nowhere left to tell of it.
void say(std::string_view text, int fd = 2);

// "ched: TEXT" as one line on standard error.
void complain(std::string_view text);

}  // namespace cli
