#pragma once
// How `ched FILE` meets signals. A request to stop (SIGHUP, SIGTERM, SIGINT,
// SIGQUIT) is only recorded: while editing, the keyboard then files the text at
// the next key wait, and a save in progress is finished before the request is
// obeyed. A crash removes ched's own files and gives the terminal back before
// the program dies. SIGXFSZ is ignored, so that a write past the file-size limit
// fails like any other write.
#include <filesystem>

namespace disk {

class SignalGuard {
public:
    SignalGuard();
    ~SignalGuard();  // the default actions come back, and a stop not obeyed is forgotten
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

    // The first stop signal received, or 0.
    static int stopSignal();
    // Ends the program as the stop signal asked, now that its work is done.
    [[noreturn]] static void obeyStop();
};

// Files and directories of ched's own that a crash must not leave behind; a
// directory is removed once its files are. keepAs names where a file goes
// instead of being removed (a complete copy of the user's text).
namespace crashCleanup {
int add(const std::filesystem::path& path, const std::filesystem::path& keepAs = {});
void remove(int slot);
// Run first on a crash: gives the terminal back.
void setTerminalRestore(void (*restore)());
}  // namespace crashCleanup

}  // namespace disk
