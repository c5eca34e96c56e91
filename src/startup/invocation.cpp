/*
 * Runs the editor as a DOS program. It reads the command tail (a name and five words), checks
 * memory and the window, checks and loads the file, and runs the session. It then writes a result
 * record that the caller finds through the tail's result cell. runSequence does the file checks
 * and the session in order and stops at the first failure. editorProgram always writes the result
 * and exits through DOS 4Ch, so it never returns.
 */
#include "startup/invocation.h"

#include "pc/text_bytes.h"
#include "pc/video_bios.h"
#include "startup/file_loading.h"
#include "startup/protocol_words.h"
#include "startup/result_status.h"

namespace startup {

using pc::Registers;

namespace {

// The five words after the name: options, two corners, and the result cell's segment and offset.
constexpr int tailWordBytes = 10;
constexpr std::uint8_t clearedAttribute = 0x07;

// The outcome of the run sequence; a failure before the session leaves the screen alone.
struct RunOutcome {
    // When the window is rejected, runSequence is skipped, so this default is the status reported.
    ResultStatus status = ResultStatus::invalidWindow();
    std::int16_t resultLength = 0;
};

SessionEnd sessionEnd(std::int16_t result) {
    if (result == 0) return SessionEnd::quit;
    // A session result of 0 means quit. The buffer-too-small result is kept apart from a filed
    // length.
    return result == bufferTooSmallResult ? SessionEnd::tooBigForWindow : SessionEnd::filed;
}

void printNotEnoughMemory(const DataSegment& ds) {
    for (char c : std::string_view("not enough memory\r\n")) ds.dos({.ax = 0x0200, .dx = static_cast<std::uint8_t>(c)});
}

[[noreturn]] void exitProgram(const DataSegment& ds, std::uint8_t code) {
    ds.dos({.ax = Registers::word(0x4C, code)});
    // The throw also gives the caller's run loop its exit code.
    throw pc::ProgramExit{code};  // DOS does not return from 4Ch
}

RunOutcome runSequence(const DataSegment& ds, console::Console& con, const Tail& tail, const WindowRect& w,
                       const SessionEntry& session) {
    FileState fileState = FileState::existing;
    const std::uint16_t name = nameFieldOffset;
    if (tail.nameLength > maxNameLength)
        return {ResultStatus::notCreatable(false), 0};  // not a name the editor can keep
    if (tail.nameLength == 0) {
        fileState = FileState::noName;
    } else {
        const std::uint8_t drive = driveOf(ds, name);
        if (!driveIsValid(ds, drive)) return {ResultStatus::invalidDrive(drive), 0};
        if (!nameExists(ds, name)) {
            // A path check of 3 means the directory does not exist, which the status reports.
            if (probeCreate(ds, name) != 0) return {ResultStatus::notCreatable(pathCheck(ds, name) == 3), 0};
            fileState = FileState::created;
        }
    }
    const std::int16_t loaded = FILII(ds, name, textBufferOffset, textCapacity);
    // For an existing file, only the too-big code (-6) and DOS errors 4 and 5 stop the run. A new
    // or unnamed file goes on with an empty buffer.
    if (fileState == FileState::existing && loaded >= -6 && loaded <= -4)
        return {ResultStatus(static_cast<std::uint16_t>(-loaded)), 0};

    const SessionArgs args = sessionArgsFor(tail.optionWord, w);
    if (!OptionWord::of(tail.optionWord).noBorder)
        console::BRDR(con, w.top, w.left, w.bottom, w.right, args.windowAttr);
    std::int16_t r = session(ds, con, args);
    // A filed text is padded to whole 128-byte records. Quit and too-small results are passed on
    // as they are.
    if (r != 0 && r != bufferTooSmallResult)
        r = static_cast<std::int16_t>(padText(ds, textBufferOffset, static_cast<std::uint16_t>(r)));
    con.clearRect(w.top, w.left, w.bottom, w.right, clearedAttribute);
    return {ResultStatus::ofSession(fileState, sessionEnd(r)), r};
}

}  // namespace

std::optional<Tail> decodeTail(const DataSegment& ds, std::uint16_t pspSegment) {
    const pc::Memory& m = ds.pc.memory;
    Tail tail;
    std::uint16_t off = pc::tailOffset;
    // Blanks are dropped anywhere in the name. The name ends at a NUL or at the end of the tail
    // area.
    for (; off < pc::tailAreaEnd && m.read8(pspSegment, off) != 0; ++off) {
        const std::uint8_t c = m.read8(pspSegment, off);
        if (c == ' ') continue;
        if (tail.nameLength < maxNameLength) ds[nameFieldOffset + tail.nameLength] = c;
        ++tail.nameLength;
    }
    ds[nameFieldOffset + std::min(tail.nameLength, maxNameLength)] = 0;
    // All five words must fit after the name's NUL, or there is nowhere to write the result.
    if (off + 1 + tailWordBytes > pc::tailAreaEnd) return std::nullopt;
    auto word = [&](int i) { return m.read16(pspSegment, static_cast<std::uint16_t>(off + 1 + 2 * i)); };
    tail.optionWord = word(0);
    tail.topLeft = word(1);
    tail.bottomRight = word(2);
    tail.resultSegment = word(3);
    tail.resultOffset = word(4);
    return tail;
}

SessionArgs sessionArgsFor(std::uint16_t optionWord, WindowRect w) {
    const OptionWord options = OptionWord::of(optionWord);
    // The session window is shrunk by one cell on each side, so the text stays inside the border
    // BRDR draws.
    if (!options.noBorder) w = {w.top + 1, w.left + 1, w.bottom - 1, w.right - 1};  // inside the border
    return {w.top,
            w.left,
            w.bottom,
            w.right,
            windowAttribute(optionWord),
            textBufferOffset,
            textCapacity,
            static_cast<std::uint16_t>(options.flow),
            !options.bios};
}

std::uint8_t windowAttribute(std::uint16_t optionWord) {
    const OptionWord options = OptionWord::of(optionWord);
    std::uint8_t attr = options.colour;
    // Blinking, bright, or same-colour attributes fall back to 07h. For example, 0x1F is refused
    // for its bright bit, and 0x11 is refused because foreground equals background.
    const bool accepted = !(attr & 0x80) && !(attr & 0x08) && (attr & 0x07) != ((attr >> 4) & 0x07);
    if (!accepted) attr = 0x07;
    // Example: 0x17 becomes 0x60.
    if (options.reverse) attr ^= 0x77;
    return attr;
}

WindowRect decodeCorners(std::uint16_t topLeft, std::uint16_t bottomRight) {
    const Corner first = Corner::of(topLeft), last = Corner::of(bottomRight);
    // The corners are counted from 1 in the tail and from 0 on the screen.
    return {first.row - 1, first.col - 1, last.row - 1, last.col - 1};
}

bool windowIsValid(const WindowRect& w) {
    return w.top >= 0 && w.top < lastTopRow && w.left >= 0 && w.left < lastLeftCol && w.bottom < pc::screenRows &&
           w.right < pc::screenCols && w.bottom - w.top + 1 >= leastWindowRows &&
           w.right - w.left + 1 >= leastWindowCols;
}

std::uint16_t padText(const DataSegment& ds, std::uint16_t text, std::uint16_t length) {
    // Example: a length of 300 gives 300 % 128 = 44 and 84 ^Z bytes, for 384 in all. A length of
    // 256 still gains a whole 128.
    const int padding = 128 - length % 128;
    for (int i = 0; i < padding; ++i) ds[text + length + i] = pc::bytes::ctrlZ;
    return static_cast<std::uint16_t>(length + padding);
}

void editorProgram(pc::Pc& machine, const pc::ProgramStart& start, const SessionEntry& session) {
    const DataSegment ds(machine, start.dataSegment);
    // The segments are paragraphs of 16 bytes. The comparison of segments guards the unsigned
    // subtraction.
    const std::uint32_t available = (std::uint32_t{start.memoryEndSegment} - start.dataSegment) * 16;
    if (start.memoryEndSegment < start.dataSegment || available < requiredMemory) {
        printNotEnoughMemory(ds);
        exitProgram(ds, 2);
    }
    // The buffer is cleared before loading, so a failed or empty load leaves it NUL.
    for (std::uint32_t i = 0; i < textCapacity; ++i) ds[textBufferOffset + i] = 0;

    const std::optional<Tail> tail = decodeTail(ds, start.pspSegment);
    if (!tail) exitProgram(ds, 1);  // no result cell can be known
    console::Console con(machine);
    RunOutcome outcome;
    const WindowRect window = decodeCorners(tail->topLeft, tail->bottomRight);
    if (windowIsValid(window)) outcome = runSequence(ds, con, *tail, window, session);

    pc::Memory& m = machine.memory;
    // The record holds the text's offset, its padded length, and the status word. The caller's
    // cell then gets this segment and the record's offset.
    m.write16(ds.segment, resultRecordOffset, textBufferOffset);
    m.write16(ds.segment, resultRecordOffset + 2, static_cast<std::uint16_t>(outcome.resultLength));
    m.write16(ds.segment, resultRecordOffset + 4, outcome.status.word());
    m.write16(tail->resultSegment, tail->resultOffset, ds.segment);
    m.write16(tail->resultSegment, static_cast<std::uint16_t>(tail->resultOffset + 2), resultRecordOffset);
    exitProgram(ds, 0);
}

}  // namespace startup
