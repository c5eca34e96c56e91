#pragma once
// The status word of the result record, built and read in one place. A session
// that ran leaves 100 x the file's state plus how it ended (0 quit, 1 filed,
// 7 too big for the window); a run stopped before the session leaves why.
#include <cstdint>
#include <optional>

#include "key_loop/key_loop.h"

namespace startup {

// What the name in the tail stood for when the session began.
enum class FileState : std::uint16_t { existing = 0, noName = 1, created = 2 };

// How a session that ran ended.
enum class SessionEnd : std::uint16_t { quit = 0, filed = 1, tooBigForWindow = 7 };

class ResultStatus {
public:
    constexpr explicit ResultStatus(std::uint16_t word) : word_(word) {}
    static constexpr ResultStatus ofSession(FileState state, SessionEnd end) {
        return ResultStatus(
            static_cast<std::uint16_t>(static_cast<std::uint16_t>(state) * 100 + static_cast<std::uint16_t>(end)));
    }
    // The reasons a session never ran (the load's 4 to 6 are its own negated).
    static constexpr ResultStatus notCreatable(bool pathMissing) { return ResultStatus(pathMissing ? 20 : 23); }
    static constexpr ResultStatus invalidWindow() { return ResultStatus(999); }
    // 30 + the drive number. A drive character past the letters can make that
    // a word a session leaves (100, 101, 107, 200, 201, 207); such a drive
    // reports 23 instead: no file of that name can be created.
    static constexpr ResultStatus invalidDrive(std::uint8_t drive) {
        const ResultStatus status(static_cast<std::uint16_t>(30 + drive));
        return status.ofASession() ? notCreatable(false) : status;
    }

    constexpr std::uint16_t word() const { return word_; }
    constexpr bool filed() const { return endedAs(SessionEnd::filed); }
    constexpr bool quit() const { return endedAs(SessionEnd::quit); }
    constexpr bool tooBigForWindow() const { return endedAs(SessionEnd::tooBigForWindow); }
    constexpr bool ofASession() const { return filed() || quit() || tooBigForWindow(); }
    constexpr bool fileTooBigForTheBuffer() const { return word_ == 6; }
    constexpr bool noHandle() const { return word_ == 4; }
    constexpr bool denied() const { return word_ == 5; }
    constexpr bool cannotCreate() const { return word_ == 20 || word_ == 23; }
    constexpr bool windowInvalid() const { return word_ == 999; }
    // The letter of the invalid drive the status names, if it names one.
    constexpr std::optional<char> invalidDriveLetter() const {
        if (word_ > 30 && word_ < 60) return static_cast<char>('A' + word_ - 31);
        return std::nullopt;
    }

private:
    // A session's word: the file's state in the hundreds, how it ended below.
    constexpr bool endedAs(SessionEnd end) const {
        return word_ <= static_cast<std::uint16_t>(FileState::created) * 100 + 99 &&
               word_ % 100 == static_cast<std::uint16_t>(end);
    }

    std::uint16_t word_;
};

// The result length of a session whose text did not fit the window's buffer
// (the session's -7 as a word): no text comes with it.
inline constexpr auto tooBigResultLength = static_cast<std::uint16_t>(key_loop::bufferTooSmallResult);

}  // namespace startup
