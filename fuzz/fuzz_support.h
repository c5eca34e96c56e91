#pragma once
// What the fuzz targets share: a drive directory for the emulated PC that lives
// as long as the fuzzing process, and the way a broken property ends the run.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launch/host_program.h"

namespace fuzz {

// Drive C of every run: made on first use, removed when the process exits.
const std::filesystem::path& driveDirectory();
void writeDriveFile(const std::string& name, const std::string& bytes);

// Runs the editor as ched's host does, on a fresh PC with drive C, with the
// keys; the observer, when given, sees every key wait, and the data watch the text's copies.
launch::EditorRun runFromDrive(const launch::TailRequest& request, const std::vector<std::uint16_t>& keys,
                               key_loop::SessionObserver* observer = nullptr, pc::DataWatch* dataWatch = nullptr);

// Reports what broke and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const std::string& what);

// The statuses a result record may carry.
bool isDefinedStatus(std::uint16_t status);

// A returned text must be padded with 1 to 128 ^Z bytes to a multiple of 128,
// and its record must point at the text buffer of the editor's data segment.
void checkFiledText(const launch::EditorRun& run);

}  // namespace fuzz
