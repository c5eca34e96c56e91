#pragma once
// INT 21h, the DOS services the editor uses, over host directories mapped to drive letters.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "pc/memory.h"
#include "pc/registers.h"

namespace pc {

// DOS error codes.
namespace dosError {
inline constexpr std::uint8_t invalidFunction = 1;
inline constexpr std::uint8_t fileNotFound = 2;
inline constexpr std::uint8_t pathNotFound = 3;
inline constexpr std::uint8_t tooManyOpenFiles = 4;
inline constexpr std::uint8_t accessDenied = 5;
inline constexpr std::uint8_t invalidHandle = 6;
inline constexpr std::uint8_t invalidDrive = 15;
inline constexpr std::uint8_t noMoreFiles = 18;
inline constexpr std::uint8_t fileExists = 80;
}  // namespace dosError

// File attribute bits.
namespace dosAttr {
inline constexpr std::uint8_t readOnly = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t directory = 0x10;
}  // namespace dosAttr

// The calls whose failure a test can force, by the names the runner accepts.
enum class DosCall { open, read, create, find, attr, freespace };
std::optional<DosCall> dosCallNamed(const std::string& name);

// Ends the program: thrown by function 4Ch and caught by the loader.
struct ProgramExit {
    int code;
};

class Dos {
public:
    explicit Dos(Memory& memory) : memory_(memory) {}
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    void mapDrive(char letter, const std::filesystem::path& directory);
    void setCurrentDrive(char letter);
    void injectFault(DosCall call, std::uint8_t code) { faults_[call] = code; }

    void call(Registers& r);

    const std::string& consoleOutput() const { return console_; }

private:
    struct Resolved {
        std::uint8_t error = 0;  // 0 when the name resolved
        std::filesystem::path path;
        bool exists = false;
    };
    Resolved resolve(const std::string& name) const;
    std::string nameAt(std::uint16_t seg, std::uint16_t off) const;
    std::optional<std::uint8_t> fault(DosCall call) const;
    static std::uint8_t attributesOf(const std::filesystem::path& path);

    void fail(Registers& r, std::uint8_t code) const;
    void freeDiskSpace(Registers& r) const;
    void createFile(Registers& r, bool mustBeNew);
    void openFile(Registers& r);
    void closeFile(Registers& r);
    void readFile(Registers& r);
    void deleteFile(Registers& r) const;
    void getAttributes(Registers& r) const;
    void findFirst(Registers& r) const;
    int newHandle(int fd);

    Memory& memory_;
    std::map<char, std::filesystem::path> drives_;
    char currentDrive_ = 'C';
    std::map<DosCall, std::uint8_t> faults_;
    std::map<int, int> handles_;  // DOS handle -> host descriptor
    std::uint16_t dtaSegment_ = 0, dtaOffset_ = 0x80;
    std::string console_;
};

}  // namespace pc
