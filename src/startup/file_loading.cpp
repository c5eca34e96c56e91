/*
 * Checks a named file before the editor runs and reads it into the text buffer, all through DOS
 * calls on names and buffers held in the data segment. A caller checks the drive, whether the name
 * exists, and whether it could be created; it then calls FILII. FILII places the find-first record
 * at the buffer's far end, so that record's size limits how large a file may be.
 */
#include "startup/file_loading.h"
#include "pc/text_bytes.h"

namespace startup {

using pc::Registers;

namespace {
using pc::bytes::ctrlZ;
constexpr int maxStrippedCtrlZ = 128;

}  // namespace

std::uint8_t driveOf(const DataSegment& ds, std::uint16_t name) {
    // A drive letter is lower-cased by OR 0x20 and counted from 1: 'C' gives 0x63 - 0x60 = 3, and
    // 'c' gives the same.
    if (ds[name] != 0 && ds[name + 1] == ':') return static_cast<std::uint8_t>((ds[name] | 0x20) - 0x60);
    // DOS function 19h gives the current drive counted from 0 in AL, so 1 is added to match the
    // letter form.
    return static_cast<std::uint8_t>(ds.dos({.ax = 0x1900}).al() + 1);
}

bool driveIsValid(const DataSegment& ds, std::uint8_t drive) {
    // Function 36h sets AX to FFFFh for a drive that does not exist, so only the low byte is
    // tested.
    return Registers::lo(ds.dos({.ax = 0x3600, .dx = drive}).ax) != 0xFF;
}

// Function 43h reads a name's attributes and sets carry when the name is not found.
bool nameExists(const DataSegment& ds, std::uint16_t name) { return !ds.dos({.ax = 0x4300, .dx = name}).carry; }

int pathCheck(const DataSegment& ds, std::uint16_t name) {
    if (ds[name] != 0 && ds[name + 1] == ':') {
        const std::uint8_t letter = ds[name] | 0x20;
        if (letter < 'a' || letter > 'd') return 1;
    }
    std::uint16_t end = name;
    while (ds[end] != 0) ++end;
    for (std::uint16_t p = end; p != name;) {
        --p;
        const std::uint8_t c = ds[p];
        if (c == ':') return 2;
        // The name is cut at its last separator for a moment, so the directory part can be tested
        // on its own. The separator is put back before returning, so the caller's name is left as
        // it was.
        if (c == '/' || c == '\\') {
            ds[p] = 0;
            const bool exists = nameExists(ds, name);
            ds[p] = c;
            return exists ? 2 : 3;
        }
    }
    return 2;
}

std::uint8_t probeCreate(const DataSegment& ds, std::uint16_t name) {
    // Function 5Bh only creates a new file, so a file that already exists fails and is not
    // truncated. CX 20h is the archive attribute.
    const Registers created = ds.dos({.ax = 0x5B00, .cx = 0x20, .dx = name});
    if (created.carry) return static_cast<std::uint8_t>(created.ax);
    ds.dos({.ax = 0x3E00, .bx = created.ax});
    ds.dos({.ax = 0x4100, .dx = name});
    return 0;
}

std::int16_t FILII(const DataSegment& ds, std::uint16_t name, std::uint16_t buffer, std::uint16_t capacity) {
    // Setting the DTA here makes find-first write its record into the buffer's last bytes, where
    // the file's text never reaches.
    const std::uint16_t foundRecord = buffer + capacity - foundRecordSize;
    ds.dos({.ax = 0x1A00, .dx = foundRecord});
    const Registers found = ds.dos({.ax = 0x4E00, .cx = 0, .dx = name});
    if (found.carry) {
        ds[buffer] = 0;
        return static_cast<std::int16_t>(-found.ax);
    }
    // The file's size is the doubleword at offset 26 of the find record. Any high word means 64
    // KiB or more.
    const std::uint16_t sizeLow = ds[foundRecord + 26] | (ds[foundRecord + 27] << 8);
    const std::uint16_t sizeHigh = ds[foundRecord + 28] | (ds[foundRecord + 29] << 8);
    if (sizeHigh != 0 || sizeLow >= capacity - foundRecordSize) {
        ds[buffer] = 0;
        return fileTooBig;
    }
    const Registers opened = ds.dos({.ax = 0x3D00, .dx = name});
    if (opened.carry) return static_cast<std::int16_t>(-opened.ax);
    const std::uint16_t n = ds.dos({.ax = 0x3F00, .bx = opened.ax, .cx = sizeLow, .dx = buffer}).ax;
    ds.dos({.ax = 0x3E00, .bx = opened.ax});
    std::uint16_t kept = n;
    // At most maxStrippedCtrlZ trailing ^Z bytes are counted off, so a file of only ^Z keeps its
    // surplus beyond 128.
    for (int k = 0; k < maxStrippedCtrlZ && kept > 0 && ds[buffer + kept - 1] == ctrlZ; ++k) --kept;
    ds[buffer + kept] = 0;
    return static_cast<std::int16_t>(kept);
}

}  // namespace startup
