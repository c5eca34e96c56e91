#pragma once
// INT 21h, the DOS services the editor uses, over host directories mapped to
// drive letters, or over a small directory held in memory.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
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

// The files of a drive held in memory, by name; no subdirectories. A file's
// bytes are shared with whoever gave them and never changed: a file created
// anew gets bytes of its own.
using MemoryDirectory = std::map<std::string, std::shared_ptr<const std::string>>;

class Dos {
public:
    explicit Dos(Memory& memory) : memory_(memory) {}
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    void mapDrive(char letter, const std::filesystem::path& directory);
    // Names are matched without regard to case; what the program creates or
    // deletes there stays in memory.
    void mapDrive(char letter, MemoryDirectory files);
    void setCurrentDrive(char letter);
    void injectFault(DosCall call, std::uint8_t code) { faults_[call] = code; }

    void call(Registers& r);

    const std::string& consoleOutput() const { return console_; }

private:
    struct Resolved {
        std::uint8_t error = 0;  // 0 when the name resolved
        std::filesystem::path path;
        bool exists = false;
        MemoryDirectory* memory = nullptr;  // on a memory drive: its files; path is then the name in it
    };
    // An open file: a host descriptor, or a file of a memory drive and where reading stands in it.
    struct OpenFile {
        int fd = -1;
        MemoryDirectory* memory = nullptr;
        std::string name;
        std::size_t position = 0;
    };
    Resolved resolve(const std::string& name);
    Resolved resolveInMemory(MemoryDirectory& files, const std::string& rest);
    std::string nameAt(std::uint16_t seg, std::uint16_t off) const;
    std::optional<std::uint8_t> fault(DosCall call) const;
    static std::uint8_t attributesOf(const Resolved& file);
    static std::uint32_t sizeOf(const Resolved& file);

    void fail(Registers& r, std::uint8_t code) const;
    void freeDiskSpace(Registers& r) const;
    void createFile(Registers& r, bool mustBeNew);
    void openFile(Registers& r);
    void closeFile(Registers& r);
    void readFile(Registers& r);
    std::optional<std::size_t> readHost(int fd, std::uint8_t* bytes, std::size_t count) const;
    void deleteFile(Registers& r);
    void getAttributes(Registers& r);
    void findFirst(Registers& r);
    int newHandle(OpenFile file);

    Memory& memory_;
    std::map<char, std::filesystem::path> drives_;
    std::map<char, MemoryDirectory> memoryDrives_;
    char currentDrive_ = 'C';
    std::map<DosCall, std::uint8_t> faults_;
    std::map<int, OpenFile> handles_;
    std::uint16_t dtaSegment_ = 0, dtaOffset_ = 0x80;
    std::string console_;
};

}  // namespace pc
