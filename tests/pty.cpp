/*
 * Runs ched as a child on a pseudo-terminal so a test can type at it and read what it draws. The
 * constructor forks through forkpty, sends the child's standard error down a pipe and sets its
 * environment. drain is the only reader of the terminal and appends to output_. waitFor, send,
 * type and finish all call it, so the child never stalls on a full terminal. finish reaps the
 * child, killing it after the timeout, then gathers the error pipe; the destructor calls it when a
 * test did not.
 */
#include "pty.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "support.h"

namespace test {

namespace {

// A settings directory whose file asks for the classic start, which most of
// these tests were written for; a test of the ready start gives its own.
std::string classicSettingsHome() {
    // Built once per process and named by process id, so test processes running side by side never
    // share the directory or its settings file.
    static const std::string home = [] {
        const std::filesystem::path dir =
            std::filesystem::path(::testing::TempDir()) / ("ched-classic-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "ched");
        std::ofstream(dir / "ched" / "settings.toml") << "start = \"classic\"\n";
        return dir.string();
    }();
    return home;
}

}  // namespace

PtyChed::PtyChed(const std::vector<std::string>& args, int rows, int cols, const std::vector<std::string>& env,
                 const std::vector<std::string>& prefix) {
    const std::string settingsHome = classicSettingsHome();
    int errorPipe[2];
    // Without the pipe the object stays unstarted: pid_, master_ and errors_ remain -1, so the
    // destructor neither finishes nor closes anything.
    if (::pipe(errorPipe) != 0) return;
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    // In the child forkpty returns 0 with the terminal as its standard streams; the dup2 below
    // then moves standard error from the terminal to the pipe.
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        ::dup2(errorPipe[1], STDERR_FILENO);
        ::close(errorPipe[0]);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::setenv("XDG_CONFIG_HOME", settingsHome.c_str(), 1);  // no user's settings file: the classic start's
        // Applied after the setenv calls, so an entry in env overrides TERM, LC_ALL or
        // XDG_CONFIG_HOME.
        for (const std::string& setting : env) ::putenv(const_cast<char*>(setting.c_str()));
        std::vector<std::string> command = prefix;
        command.push_back(CHED_BINARY);
        command.insert(command.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into command's own strings, which live until execvp replaces the process.
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(errorPipe[1]);
    // The parent has closed its copy of the write end, so reading errors_ meets end-of-file once
    // the child has exited and no longer holds the pipe.
    errors_ = errorPipe[0];
}

PtyChed::~PtyChed() {
    // With a zero timeout, finish kills a child that is still running almost at once.
    if (!finished_ && pid_ > 0) finish(0);
    if (master_ >= 0) ::close(master_);
    if (errors_ >= 0) ::close(errors_);
}

void PtyChed::drain(int timeoutMs) {
    pollfd in{master_, POLLIN, 0};
    // Waits up to timeoutMs only for the first data; after a read the timeout drops to 0, so the
    // loop takes what is already there and returns.
    while (::poll(&in, 1, timeoutMs) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {  // the terminal's other side is gone: ched has ended
            ended_ = true;
            return;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
        timeoutMs = 0;
    }
}

bool PtyChed::waitFor(const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Searches everything drawn since the start, so text that appeared before this call also
    // counts; drain(50) looks again at most every 50 ms.
    while (output_.find(text) == std::string::npos) {
        if (ended_ || std::chrono::steady_clock::now() > end) return false;
        drain(50);
    }
    return true;
}

void PtyChed::send(const std::string& bytes) {
    // write may take only part of the bytes; draining between writes keeps the child able to draw,
    // so it goes on reading its input.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
        drain(0);
    }
}

void PtyChed::resize(int rows, int cols) {
    const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyChed::type(const std::string& bytes) {
    send(bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    drain(0);
}

bool PtyChed::typeInText(const std::string& bytes) {
    if (!waitFor()) return false;
    type(keys::esc);
    type(bytes);
    return true;
}

PtyOutcome PtyChed::finish(int timeoutMs) {
    PtyOutcome outcome;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // WNOHANG returns 0 while the child runs; draining meanwhile lets a child that is still
    // drawing reach its exit.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        drain(20);
    }
    finished_ = true;
    drain(0);
    // exitCode stays -1 unless the child exited on its own; after SIGKILL only signal is set.
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    char buffer[4096];
    for (ssize_t n; (n = ::read(errors_, buffer, sizeof buffer)) > 0;)
        outcome.errors.append(buffer, static_cast<std::size_t>(n));
    outcome.output = output_;
    return outcome;
}

std::string savedAfterTyping(const std::string& text, const std::string& typed) {
    TempDir dir, state;
    const std::filesystem::path file = dir.write("f.txt", text);
    // An XDG_STATE_HOME of its own, so nothing the editor keeps between runs carries into this
    // one.
    PtyChed ched({file}, 25, 80, {"XDG_STATE_HOME=" + state.path().string()});
    EXPECT_TRUE(ched.waitFor());
    ched.type(keys::esc);
    ched.type(typed);
    ched.type(keys::f9);
    EXPECT_EQ(ched.finish().exitCode, 0);
    return dir.read("f.txt");
}

}  // namespace test
