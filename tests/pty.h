#pragma once
// `ched FILE` in a pseudo-terminal: started with a screen size, typed at, and
// waited for, with its exit status and what it wrote on standard error.
#include <sys/types.h>

#include <string>
#include <vector>

namespace test {

namespace keys {
inline constexpr char esc[] = "\x1b";
inline constexpr char f1[] = "\x1bOP";
inline constexpr char f4[] = "\x1bOS";
inline constexpr char f9[] = "\x1b[20~";
inline constexpr char ctrlC[] = "\x03";
}  // namespace keys

struct PtyOutcome {
    int exitCode = -1;   // when it exited
    int signal = 0;      // when a signal ended it
    std::string errors;  // standard error
    std::string output;  // everything it drew
};

class PtyChed {
public:
    // Runs `ched ARGS` (after `prefix`, such as setpriv, when given) in a
    // terminal of rows x cols, as xterm in a UTF-8 locale unless env says otherwise.
    explicit PtyChed(const std::vector<std::string>& args, int rows = 25, int cols = 80,
                     const std::vector<std::string>& env = {}, const std::vector<std::string>& prefix = {});
    ~PtyChed();
    PtyChed(const PtyChed&) = delete;
    PtyChed& operator=(const PtyChed&) = delete;

    // Waits until the output holds text (by default the editor's first screen);
    // false when ched ended or the time ran out first.
    bool waitFor(const std::string& text = "START", int timeoutMs = 20000);
    // Waits for the first screen, leaves command mode and types bytes into the
    // text; false when the screen never came.
    bool typeInText(const std::string& bytes);
    // Types bytes, then gives the editor a moment (longer than the Esc wait).
    void type(const std::string& bytes);
    // Gives the terminal a new size, as a user resizing its window.
    void resize(int rows, int cols);
    // Sends bytes and goes on at once.
    void send(const std::string& bytes);
    // Waits for ched to end; kills it after the timeout.
    PtyOutcome finish(int timeoutMs = 20000);
    pid_t pid() const { return pid_; }

private:
    void drain(int timeoutMs);

    pid_t pid_ = -1;
    int master_ = -1;
    int errors_ = -1;
    std::string output_;
    bool finished_ = false;
    bool ended_ = false;  // the terminal was closed
};

// What `ched FILE` saves for a file that holds text, after Esc, the bytes
// typed and F9, with a state directory of its own.
std::string savedAfterTyping(const std::string& text, const std::string& typed);

}  // namespace test
