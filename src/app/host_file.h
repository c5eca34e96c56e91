#pragma once
// The real file behind an editing run: checking it can be edited, converting it to
// what the editor works in (code page 437, CR LF) and back, and saving it safely.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

enum class LineEnds { lf, crlf };
enum class Encoding { cp437, utf8, automatic };

// Thrown with a one-line message a person understands.
struct HostFileError {
    std::string message;
};

// The file as the editor gets it, and what is needed to give it back.
struct StagedText {
    bool exists = false;
    std::string bytes;          // code page 437, CR LF line ends
    LineEnds lineEnds = LineEnds::lf;
    bool convertedFromUtf8 = false;
};

// Refuses, before any editing, a file that cannot be read or cannot be written
// back (or a new file whose directory cannot be written).
void checkEditable(const std::filesystem::path& file);

// Reads the file (nothing for a new one) and converts it for the editor.
StagedText stageText(const std::filesystem::path& file, Encoding encoding, std::optional<LineEnds> eol);

// Turns the text the editor filed (^Z padding included) back into the file's form.
std::string unstageText(const std::string& filed, const StagedText& staged);

// Writes a temporary file beside target, flushes it and renames it over target,
// keeping target's permissions (or giving a new file the usual ones).
void saveAtomically(const std::filesystem::path& target, const std::string& bytes,
                    const std::optional<std::filesystem::path>& permissionsFrom);

// What a status that neither filed nor quit means, for a person.
std::string statusMessage(std::uint16_t status);

}  // namespace app
