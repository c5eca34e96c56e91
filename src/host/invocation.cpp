/*
 * Runs the editor as a DOS program. It checks the memory after the data segment, clears the text
 * buffer, reads the name and five words from the command tail, and runs a session in the window
 * those words give. It then leaves a three-word record (text offset, length, status) in the data
 * segment and stores that record's segment and offset at the address the tail names. Only a memory
 * shortage or an unreadable tail exits with a code other than 0.
 */
#include "host/invocation.h"

#include "host/file_loading.h"

namespace host {

using pc::Registers;

namespace {

constexpr int tailWordBytes = 10;
constexpr std::uint8_t clearedAttribute = 0x07;

// The outcome of the run sequence: fileState 0 existing, 1 no name, 2 new;
// a failure before the session sets status and leaves the screen alone.
struct RunOutcome {
    std::uint16_t status = 0;
    std::int16_t resultLength = 0;
};

// fileState times 100, plus 1 when text came back, plus 6 more for bufferTooSmallResult: an
// existing file edited gives 1, a new file left empty gives 200, and a run without a name that
// overflowed gives 107.
std::uint16_t statusFor(int fileState, std::int16_t result) {
    std::uint16_t status = static_cast<std::uint16_t>(fileState * 100 + 1);
    if (result == 0) --status;
    if (result == bufferTooSmallResult) status += 6;
    return status;
}

// 30 + the drive number. A drive character past the letters can make that 100,
// 101 or 107, which a host takes for a run without a name (101 for a filed
// text); such a drive reports 23 instead: no file of that name can be created.
std::uint16_t invalidDriveStatus(std::uint8_t drive) {
    const auto status = static_cast<std::uint16_t>(30 + drive);
    return status == 100 || status == 101 || status == 107 ? 23 : status;
}

void printNotEnoughMemory(const DataSegment& ds) {
    for (char c : std::string_view("not enough memory\r\n")) ds.dos({.ax = 0x0200, .dx = static_cast<std::uint8_t>(c)});
}

[[noreturn]] void exitProgram(const DataSegment& ds, std::uint8_t code) {
    ds.dos({.ax = Registers::word(0x4C, code)});
    throw pc::ProgramExit{code};  // DOS does not return from 4Ch
}

RunOutcome runSequence(const DataSegment& ds, console::Console& con, const Tail& tail, const WindowRect& w,
                       const SessionEntry& session) {
    int fileState = 0;
    const std::uint16_t name = nameFieldOffset;
    if (tail.nameLength > maxNameLength) return {23, 0};  // cannot be a name the editor can keep
    if (tail.nameLength == 0) {
        fileState = 1;
    } else {
        const std::uint8_t drive = driveOf(ds, name);
        if (!driveIsValid(ds, drive)) return {invalidDriveStatus(drive), 0};
        if (!nameExists(ds, name)) {
            if (probeCreate(ds, name) != 0) return {static_cast<std::uint16_t>(pathCheck(ds, name) == 3 ? 20 : 23), 0};
            fileState = 2;
        }
    }
    const std::int16_t loaded = FILII(ds, name, textBufferOffset, textCapacity);
    // Only an existing file fails on these load results; -5, for one, is returned as status 5 with
    // no session run.
    if (fileState == 0 && loaded >= -6 && loaded <= -4) return {static_cast<std::uint16_t>(-loaded), 0};

    const SessionArgs args = sessionArgsFor(tail.optionWord, w);
    // With bit 0 clear a border is drawn on the given rectangle, and sessionArgsFor moves the text
    // area one cell inside it.
    if (!(tail.optionWord & 0x01)) console::BRDR(con, w.top, w.left, w.bottom, w.right, args.windowAttr);
    std::int16_t r = session(ds, con, args);
    // A text returned with a length is padded before the status is worked out, so resultLength is
    // the padded size.
    if (r != 0 && r != bufferTooSmallResult)
        r = static_cast<std::int16_t>(padText(ds, textBufferOffset, static_cast<std::uint16_t>(r)));
    con.clearRect(w.top, w.left, w.bottom, w.right, clearedAttribute);
    return {statusFor(fileState, r), r};
}

}  // namespace

std::optional<Tail> decodeTail(const DataSegment& ds, std::uint16_t pspSegment) {
    const pc::Memory& m = ds.pc.memory;
    Tail tail;
    std::uint16_t off = pc::tailOffset;
    // Spaces are dropped wherever they occur; characters past maxNameLength are counted but not
    // stored, and runSequence then rejects the name by its length.
    for (; off < pc::tailAreaEnd && m.read8(pspSegment, off) != 0; ++off) {
        const std::uint8_t c = m.read8(pspSegment, off);
        if (c == ' ') continue;
        if (tail.nameLength < maxNameLength) ds[nameFieldOffset + tail.nameLength] = c;
        ++tail.nameLength;
    }
    ds[nameFieldOffset + std::min(tail.nameLength, maxNameLength)] = 0;
    // Fails when no NUL ended the name inside the tail area, or when the ten bytes after that NUL
    // do not fit.
    if (off + 1 + tailWordBytes > pc::tailAreaEnd) return std::nullopt;
    auto word = [&](int i) { return m.read16(pspSegment, static_cast<std::uint16_t>(off + 1 + 2 * i)); };
    tail.optionWord = word(0);
    tail.topLeft = word(1);
    tail.bottomRight = word(2);
    tail.resultSegment = word(3);
    tail.resultOffset = word(4);
    return tail;
}

// The low byte's bits 3 to 7 become a number (0x29 gives 5), and bit 2 clear sets the last field.
SessionArgs sessionArgsFor(std::uint16_t optionWord, WindowRect w) {
    if (!(optionWord & 0x01)) w = {w.top + 1, w.left + 1, w.bottom - 1, w.right - 1};  // inside the border
    return {w.top,        w.left,       w.bottom, w.right, windowAttribute(optionWord), textBufferOffset,
            textCapacity, static_cast<std::uint16_t>((optionWord & 0xFF) >> 3), !(optionWord & 0x04)};
}

std::uint8_t windowAttribute(std::uint16_t optionWord) {
    std::uint8_t attr = optionWord >> 8;
    // An attribute with bit 7 or bit 3 set, or with equal foreground and background colours, falls
    // back to 0x07.
    const bool accepted = !(attr & 0x80) && !(attr & 0x08) && (attr & 0x07) != ((attr >> 4) & 0x07);
    if (!accepted) attr = 0x07;
    // Flips both three-bit colours: 0x07 becomes 0x70.
    if (optionWord & 0x02) attr ^= 0x77;
    return attr;
}

WindowRect decodeCorners(std::uint16_t topLeft, std::uint16_t bottomRight) {
    // Each corner is row times 100 plus column, counted from 1: 101 gives row 0, column 0, and
    // 2580 gives row 24, column 79.
    return {topLeft / 100 - 1, topLeft % 100 - 1, bottomRight / 100 - 1, bottomRight % 100 - 1};
}

bool windowIsValid(const WindowRect& w) {
    return w.top >= 0 && w.top <= 19 && w.left >= 0 && w.left <= 60 && w.bottom <= 24 && w.right <= 79 &&
           w.bottom - w.top + 1 >= 6 && w.right - w.left + 1 >= 20;
}

std::uint16_t padText(const DataSegment& ds, std::uint16_t text, std::uint16_t length) {
    // Fills with 0x1A up to the next multiple of 128, always adding at least one byte: 200 becomes
    // 256, and 256 becomes 384.
    const int padding = 128 - length % 128;
    for (int i = 0; i < padding; ++i) ds[text + length + i] = 0x1A;
    return static_cast<std::uint16_t>(length + padding);
}

void editorProgram(pc::Pc& machine, const pc::ProgramStart& start, const SessionEntry& session) {
    const DataSegment ds(machine, start.dataSegment);
    const std::uint32_t available = (std::uint32_t{start.memoryEndSegment} - start.dataSegment) * 16;
    // The segments are compared first because the subtraction, done in 32 bits, would wrap to a
    // huge size if the end lay below the data segment.
    if (start.memoryEndSegment < start.dataSegment || available < requiredMemory) {
        printNotEnoughMemory(ds);
        exitProgram(ds, 2);
    }
    for (std::uint32_t i = 0; i < textCapacity; ++i) ds[textBufferOffset + i] = 0;

    const std::optional<Tail> tail = decodeTail(ds, start.pspSegment);
    if (!tail) exitProgram(ds, 1);  // no result cell can be known
    console::Console con(machine);
    // 999 is the status the host gets when the window is invalid and no session runs.
    RunOutcome outcome{999, 0};
    const WindowRect window = decodeCorners(tail->topLeft, tail->bottomRight);
    if (windowIsValid(window)) outcome = runSequence(ds, con, *tail, window, session);

    pc::Memory& m = machine.memory;
    m.write16(ds.segment, resultRecordOffset, textBufferOffset);
    m.write16(ds.segment, resultRecordOffset + 2, static_cast<std::uint16_t>(outcome.resultLength));
    m.write16(ds.segment, resultRecordOffset + 4, outcome.status);
    m.write16(tail->resultSegment, tail->resultOffset, ds.segment);
    m.write16(tail->resultSegment, static_cast<std::uint16_t>(tail->resultOffset + 2), resultRecordOffset);
    exitProgram(ds, 0);
}

}  // namespace host
