/*
 * Gives the fuzz targets one temporary drive C per process, writes files into it, runs the editor
 * there on a fresh emulated PC with scripted keys, and checks what a run returns. A file must be
 * written with writeDriveFile before runFromDrive, since the editor reads it from that directory.
 * Every broken check goes through fail, which prints and aborts.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "launch/key_script.h"

#include "pc/loader.h"
#include "startup/invocation.h"

namespace fuzz {

namespace {
void removeDrive() {
    // The error_code overload keeps a removal failure at exit from throwing.
    std::error_code ec;
    std::filesystem::remove_all(driveDirectory(), ec);
}
}  // namespace

const std::filesystem::path& driveDirectory() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ched-fuzz-XXXXXX").string();
        // mkdtemp fills the XXXXXX of pattern in place, so pattern itself is the made path
        // returned below.
        if (!::mkdtemp(pattern.data())) fail("cannot make a drive directory");
        // Registered once, because the static's initializer runs only on first use.
        std::atexit(removeDrive);
        return std::filesystem::path(pattern);
    }();
    return dir;
}

void writeDriveFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(driveDirectory() / name, std::ios::binary | std::ios::trunc);
    // The flush is checked too, so a short write aborts before the editor reads the file.
    if (!(out << bytes) || !out.flush()) fail("cannot write " + name + " on the drive");
}

launch::EditorRun runFromDrive(const launch::TailRequest& request, const std::vector<std::uint16_t>& keys,
                               key_loop::SessionObserver* observer, pc::DataWatch* dataWatch) {
    auto machine = std::make_unique<pc::Pc>();
    machine->dos.mapDrive('C', driveDirectory());
    machine->dataWatch = dataWatch;
    // The keyboard keeps only the address of script, which lives until runEditor returns.
    launch::ScriptedKeys script(keys);
    machine->keyboard.attach(&script);
    return launch::runEditor(*machine, launch::buildTail(request), launch::defaultMemory, launch::hostSegment,
                             launch::resultCellOffset, launch::editorSession(observer));
}

void fail(const std::string& what) {
    std::fprintf(stderr, "ched fuzz: %s\n", what.c_str());
    std::abort();
}

bool isDefinedStatus(std::uint16_t status) {
    switch (status) {
    case 0:
    case 1:
    case 7:
    case 100:
    case 101:
    case 107:
    case 200:
    case 201:
    case 207:
    case 4:
    case 5:
    case 6:
    case 20:
    case 23:
    case 999: return true;
    default: return status >= 30 && status <= 30 + 255;  // an invalid drive: 30 + its number
    }
}

void checkFiledText(const launch::EditorRun& run) {
    const launch::ResultRecord& r = *run.result;
    if (run.resultCell->first != pc::programDataSegment || run.resultCell->second != startup::resultRecordOffset)
        fail("the result cell does not point at the editor's result record");
    if (r.textOffset != startup::textBufferOffset) fail("the record's text offset is not the text buffer");
    if (r.length == 0 || r.length % 128 != 0)
        fail("returned length " + std::to_string(r.length) + " is not padded to 128");
    std::size_t padding = 0;
    while (padding < run.text.size() && run.text[run.text.size() - 1 - padding] == 0x1A) ++padding;
    const std::size_t exported = run.text.size() - padding;
    if (exported == 0 || padding != 128 - exported % 128)
        fail("text of " + std::to_string(exported) + " bytes padded with " + std::to_string(padding) + " ^Z");
}

}  // namespace fuzz
