/*
 * Installs handlers for stop and crash signals and keeps a fixed table of paths to clean up on a
 * crash. A stop handler only records the first signal, which stopSignal and obeyStop act on later.
 * The crash handler gives the terminal back, renames or removes each used slot's path, and raises
 * the signal again. crashCleanup fills and frees the slots without allocating.
 */
#include "disk/signal_guard.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace disk {

namespace {

constexpr int stopSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

std::atomic<int> stopReceived{0};

// The cleanup slots, filled and read without allocating so that the crash
// handler may use them.
constexpr std::size_t slotCount = 8, pathBytes = 4096;
struct Slot {
    std::atomic<bool> used{false};
    char path[pathBytes];
    char keepAs[pathBytes];
};
std::array<Slot, slotCount> slots;
std::atomic<void (*)()> terminalRestore{nullptr};

void onStop(int signal) {
    int none = 0;
    // The exchange succeeds only while the value is still 0, so a later signal never replaces the
    // first.
    stopReceived.compare_exchange_strong(none, signal);
}

void onCrash(int signal) {
    if (auto restore = terminalRestore.load()) restore();
    // Walks from the last slot to the first. unlink fails on a directory, and rmdir then removes
    // it, once its files, added after it into higher slots, are gone.
    for (std::size_t i = slotCount; i-- > 0;) {
        if (!slots[i].used.load()) continue;
        if (slots[i].keepAs[0] != 0) {
            ::rename(slots[i].path, slots[i].keepAs);
        } else if (::unlink(slots[i].path) != 0) {
            ::rmdir(slots[i].path);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a stop wakes the key wait
    sigaction(signal, &action, nullptr);
}

void copyPath(char* to, const std::filesystem::path& path) {
    const std::string text = path.string();
    const std::size_t n = std::min(text.size(), pathBytes - 1);
    std::memcpy(to, text.data(), n);
    to[n] = 0;
}

}  // namespace

SignalGuard::SignalGuard() {
    for (int signal : stopSignals) handle(signal, onStop);
    for (int signal : crashSignals) handle(signal, onCrash);
    std::signal(SIGXFSZ, SIG_IGN);
}

SignalGuard::~SignalGuard() {
    stopReceived.store(0);
    for (int signal : stopSignals) std::signal(signal, SIG_DFL);
    for (int signal : crashSignals) std::signal(signal, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
}

int SignalGuard::stopSignal() { return stopReceived.load(); }

void SignalGuard::obeyStop() {
    const int signal = stopReceived.load();
    // Should the default action not end the process, _Exit does, with 128 plus the signal: 143 for
    // SIGTERM.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

namespace crashCleanup {

int add(const std::filesystem::path& path, const std::filesystem::path& keepAs) {
    for (std::size_t i = 0; i < slotCount; ++i) {
        // The paths are copied before used is set, so the crash handler never acts on a slot half
        // filled.
        if (slots[i].used.load()) continue;
        copyPath(slots[i].path, path);
        copyPath(slots[i].keepAs, keepAs);
        slots[i].used.store(true);
        return static_cast<int>(i);
    }
    // -1 when all eight slots are taken; remove ignores it.
    return -1;
}

void remove(int slot) {
    if (slot >= 0) slots[static_cast<std::size_t>(slot)].used.store(false);
}

void setTerminalRestore(void (*restore)()) { terminalRestore.store(restore); }

}  // namespace crashCleanup

}  // namespace disk
