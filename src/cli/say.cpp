/*
 * Writes text to a descriptor until all of it is written or a write fails.
 */
#include "cli/say.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace cli {

void say(std::string_view text, int fd) {
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        // Interrupted writes are retried, and a partial write continues with the rest.
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
}

void complain(std::string_view text) { say("ched: " + std::string(text) + "\n"); }

}  // namespace cli
