// Start-up and the host protocol, with a stand-in for the editing session.
#include <gtest/gtest.h>

#include "pc/loader.h"
#include "startup/file_loading.h"
#include "startup/invocation.h"
#include "startup/result_status.h"
#include "support.h"

namespace {

struct HostRun {
    launch::EditorRun run;
    std::optional<editor::SessionArgs> sessionArgs;  // what the session was given, if it ran
    std::unique_ptr<pc::Pc> machine;
};

// Runs the program with the tail; the session stand-in leaves "ABC\r\n" and returns reply.
HostRun runTail(const test::TempDir& dir, const std::vector<std::uint8_t>& tail, std::int16_t reply = 5,
                std::uint32_t memory = launch::defaultMemory) {
    // The session lambda below captures out by reference and fills sessionArgs while runEditor
    // runs, so out must exist before that call.
    HostRun out{{}, {}, std::make_unique<pc::Pc>()};
    out.machine->dos.mapDrive('C', dir.path());
    // The five bytes go at args.textBase, where the session was told the text lives, so start-up's
    // later handling of the text acts on them. The reply stands for the session's result word,
    // which the status and length tables below trace.
    const startup::SessionEntry session = [&](const pc::DataSegment& ds, console::Console&,
                                              const editor::SessionArgs& args) {
        out.sessionArgs = args;
        for (int i = 0; i < 5; ++i)
            ds[static_cast<std::uint16_t>(args.textBase + i)] = static_cast<std::uint8_t>("ABC\r\n"[i]);
        return reply;
    };
    out.run = launch::runEditor(*out.machine, tail, memory, launch::hostSegment, launch::resultCellOffset, session);
    return out;
}

// Builds the tail from a name, an option word and two corner words. Each corner is row times 100
// plus column, counted from 1, so the defaults 101 and 2580 span rows 1 to 25 and columns 1 to 80.
HostRun runNamed(const test::TempDir& dir, const std::string& name, std::uint16_t optionWord = 0x0700,
                 std::uint16_t topLeft = 101, std::uint16_t bottomRight = 2580, std::int16_t reply = 5) {
    return runTail(dir, launch::buildTail({name, optionWord, topLeft, bottomRight}), reply);
}

TEST(Invocation, ColourRuleAndReverseBit) {
    struct Case {
        std::uint16_t optionWord;
        std::uint8_t attr;
    };
    // The high bytes 0x17 and 0x70 come through as the attribute, while 0x00, 0x11, 0x8F and 0x1E
    // fall back to 0x07. Low bit 0x02 changes the result, turning 0x07 into 0x70 and 0x17 into
    // 0x60.
    for (const Case& c : {Case{0x0000, 0x07},
                          {0x1100, 0x07},
                          {0x8F00, 0x07},
                          {0x1E00, 0x07},
                          {0x1E02, 0x70},
                          {0x1700, 0x17},
                          {0x1702, 0x60},
                          {0x7000, 0x70}}) {
        SCOPED_TRACE(c.optionWord);
        EXPECT_EQ(startup::windowAttribute(c.optionWord), c.attr);
    }
}

TEST(Invocation, WindowLimits) {
    struct Case {
        std::uint16_t topLeft, bottomRight;
        bool valid;
    };
    // The cases keep the window at least 6 rows by 20 columns inside 25 by 80. From 101 to 620 is
    // 6 by 20 and valid, while 619 is 19 columns wide and 520 only 5 rows. From 2001 keeps 6 rows,
    // but 2101 leaves 5. From 161 keeps 20 columns, but 162 leaves 19. Row 26 (2680), column 81
    // (2581) and a zero corner are refused.
    for (const Case& c : {Case{101, 2580, true},
                          {101, 620, true},
                          {101, 619, false},
                          {101, 520, false},
                          {0, 2580, false},
                          {2001, 2580, true},
                          {2101, 2580, false},
                          {161, 2580, true},
                          {162, 2580, false},
                          {101, 2680, false},
                          {101, 2581, false}}) {
        SCOPED_TRACE(std::to_string(c.topLeft) + "," + std::to_string(c.bottomRight));
        EXPECT_EQ(startup::windowIsValid(startup::decodeCorners(c.topLeft, c.bottomRight)), c.valid);
    }
}

TEST(Invocation, TailOptionsReachTheSession) {
    test::TempDir dir;
    dir.write("MYFILE.TXT", "x\r\n");
    // The option word is 0x1F1D. Its low-byte bits 0x01, 0x04 and 0x18 yield flowOption 3 and
    // directVideo off below. The corners 305 and 1540 become the zero-based rows 2 to 14 and
    // columns 4 to 39.
    const HostRun r = runNamed(dir, "MY FILE.TXT", 0x1F00 | 0x01 | 0x04 | 0x18, 305, 1540);
    ASSERT_TRUE(r.sessionArgs);
    EXPECT_EQ(r.run.result->status, 1);  // blanks dropped: MYFILE.TXT was found
    EXPECT_EQ(r.sessionArgs->flowOption, 3);
    EXPECT_FALSE(r.sessionArgs->directVideo);
    EXPECT_EQ(r.sessionArgs->windowAttr, 0x07);  // 0x1F has the intensity bit
    const int w[] = {r.sessionArgs->windowTop, r.sessionArgs->windowLeft, r.sessionArgs->windowBottom,
                     r.sessionArgs->windowRight};
    EXPECT_EQ(std::vector<int>(w, w + 4), (std::vector<int>{2, 4, 14, 39}));  // no border: not shrunk
}

TEST(Invocation, StatusesAndResultRecord) {
    test::TempDir dir;
    dir.write("THERE.TXT", "text\r\n");
    std::filesystem::create_directory(dir.path() / "ADIR");
    struct Case {
        std::string name;
        std::int16_t reply;
        std::uint16_t status, length;
    };
    // Status adds a base for how the name resolved (0 for an existing file, 100 for a blank name,
    // 200 for a new one) to 1 for a positive reply, 0 for zero, or the magnitude of a negative
    // reply (7 for -7). Length is the padded text size, 128 for reply 5, and -7 comes back as its
    // 16-bit form 0xFFF9. Path faults replace this: Q:X gives 47 and a:X gives 31, that is 30 plus
    // the drive's letter number; a missing directory gives 20 and an overlong name 23.
    for (const Case& c : {Case{"THERE.TXT", 5, 1, 128},
                          {"THERE.TXT", 0, 0, 0},
                          {"THERE.TXT", -7, 7, 0xFFF9},
                          {"", 5, 101, 128},
                          {"   ", 0, 100, 0},
                          {"NEW.TXT", 5, 201, 128},
                          {"NEW.TXT", -7, 207, 0xFFF9},
                          {"ADIR", 0, 0, 0},
                          {"Q:X", 5, 47, 0},
                          {"a:X", 5, 31, 0},
                          {"c:THERE.TXT", 5, 1, 128},
                          {"NODIR\\NEW.TXT", 5, 20, 0},
                          {"ABCDEFGHIJKLMNOPQRSTUVWXY", 5, 23, 0},
                          // drives past the letters whose 30 + d would read as a run without a name
                          {"\x87:X", 5, 23, 0},
                          {"\xA6:X", 0, 23, 0},
                          {"\x8D:X", 5, 23, 0},
                          {"\x88:X", 5, 102, 0}}) {
        SCOPED_TRACE(c.name);
        const HostRun r = runNamed(dir, c.name, 0x0700, 101, 2580, c.reply);
        ASSERT_TRUE(r.run.result);
        EXPECT_EQ(r.run.result->status, c.status);
        EXPECT_EQ(r.run.result->length, c.length);
        EXPECT_EQ(r.run.result->textOffset, startup::textBufferOffset);
        // The result cell holds the far address, data segment and offset, at which the host finds
        // this record.
        EXPECT_EQ(r.run.resultCell->first, pc::programDataSegment);
        EXPECT_EQ(r.run.resultCell->second, startup::resultRecordOffset);
        EXPECT_EQ(r.run.exitCode, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "NEW.TXT"));  // the probe left nothing behind
    // A status names one reason: an invalid drive's 106 is no file too big.
    for (const std::uint16_t word : {106, 104, 105, 120, 123, 230, 206}) {
        const startup::ResultStatus status(word);
        EXPECT_FALSE(status.fileTooBigForTheBuffer() || status.noHandle() || status.denied() || status.cannotCreate() ||
                     status.ofASession())
            << word;
    }
}

TEST(Invocation, FailuresBeforeTheSessionLeaveTheScreenAlone) {
    test::TempDir dir;
    // One run has its bottom-right corner on row 26 and the other names an unmapped drive. Both
    // are refused before the session, so sessionArgs stays empty and no BIOS call touched the
    // screen.
    for (const HostRun& r : {runNamed(dir, "X.TXT", 0x0700, 101, 2680), runNamed(dir, "Q:X.TXT")}) {
        EXPECT_FALSE(r.sessionArgs);
        EXPECT_EQ(r.machine->stats.biosCalls, 0u);
    }
}

TEST(Invocation, PaddingAndClearingAtTheEnd) {
    test::TempDir dir;
    // Length is padded to the next multiple of 128 strictly above it, so at least one 0x1A always
    // follows the text: 1 becomes 128, 128 becomes 256 rather than staying 128, and 129 and 255
    // become 256.
    for (auto [length, padded] : {std::pair{128, 256}, {129, 256}, {1, 128}, {255, 256}}) {
        const HostRun r = runNamed(dir, "", 0x0700, 101, 2580, static_cast<std::int16_t>(length));
        EXPECT_EQ(r.run.result->length, padded);
        EXPECT_EQ(r.run.text.size(), static_cast<std::size_t>(padded));
        EXPECT_EQ(r.run.text.back(), 0x1A);
        EXPECT_EQ(std::count(r.run.text.begin() + length, r.run.text.end(), 0x1A), padded - length);
    }
    // Corners 505 and 1030 cover zero-based rows 4 to 9 and columns 4 to 29, 26 cells wide. After
    // the run that area is blank with attribute 0x07, although the window attribute was 0x17.
    const HostRun r = runNamed(dir, "", 0x1700, 505, 1030);
    for (int row = 4; row <= 9; ++row) {
        EXPECT_EQ(test::screenRow(*r.machine, row).substr(4, 26), std::string(26, ' '));
        EXPECT_EQ(test::screenAttr(*r.machine, row, 4), 0x07);
    }
}

TEST(Invocation, NotEnoughMemory) {
    test::TempDir dir;
    const auto tail = launch::buildTail({"", 0x0700, 101, 2580});
    // Sixteen below requiredMemory fails with exit code 2 and the message, before any result cell
    // is set; exactly requiredMemory is enough.
    const HostRun low = runTail(dir, tail, 5, startup::requiredMemory - 16);
    EXPECT_EQ(low.run.exitCode, 2);
    EXPECT_EQ(low.machine->dos.consoleOutput(), "not enough memory\r\n");
    EXPECT_FALSE(low.run.resultCell);
    EXPECT_EQ(runTail(dir, tail, 5, startup::requiredMemory).run.exitCode, 0);
}

TEST(Invocation, MalformedTailIsRefusedWithoutWritingAnything) {
    test::TempDir dir;
    // The first tail is 127 bytes with no NUL ending the name. The second ends the name with its
    // last byte, so no bytes remain for the option and corner words.
    std::vector<std::uint8_t> noNul(127, 'A');
    std::vector<std::uint8_t> wordsCut(120, 'A');
    wordsCut.push_back(0);
    for (const auto& tail : {noNul, wordsCut}) {
        const HostRun r = runTail(dir, tail);
        EXPECT_EQ(r.run.exitCode, 1);
        EXPECT_FALSE(r.run.resultCell);
        EXPECT_FALSE(r.sessionArgs);
    }
}

// Calls FILII directly, outside any run, on a name placed in the program's data segment. Each test
// gets its own temporary directory mapped as drive C.
class FileLoadingTest : public ::testing::Test {
protected:
    FileLoadingTest() { machine->dos.mapDrive('C', dir.path()); }
    std::int16_t load(const std::string& name) {
        // Copies the name together with its terminating 0, so a shorter name never ends with bytes
        // of an earlier one.
        for (std::size_t i = 0; i <= name.size(); ++i)
            ds[static_cast<std::uint16_t>(startup::nameFieldOffset + i)] = i < name.size() ? name[i] : 0;
        return startup::FILII(ds, startup::nameFieldOffset, startup::textBufferOffset, startup::textCapacity);
    }
    std::uint8_t buffer(int i) const { return ds[static_cast<std::uint16_t>(startup::textBufferOffset + i)]; }
    test::TempDir dir;
    std::unique_ptr<pc::Pc> machine = std::make_unique<pc::Pc>();
    pc::DataSegment ds{*machine, pc::programDataSegment};
};

TEST_F(FileLoadingTest, SizesAndCtrlZStripping) {
    struct Case {
        std::string content;
        int result;  // FILII's word: counts above 32767 read as negative when signed
    };
    const std::string z3 = "ab\r\n\x1A\x1A\x1A";
    // Trailing 0x1A bytes are dropped, but at most 128 of them. For example, 70 x followed by 130
    // Ctrl-Z is 200 bytes; removing 128 leaves 72, keeping two Ctrl-Z. A file of 60455 bytes still
    // fits, while one byte more gives -6, as does 70000.
    for (const Case& c : {Case{"", 0},
                          {z3, 4},
                          {"abc", 3},
                          {std::string(70, 'x') + std::string(130, '\x1A'), 72},
                          {std::string(60455, 'x'), 60455},
                          {std::string(60456, 'x'), -6},
                          {std::string(70000, 'x'), -6}}) {
        SCOPED_TRACE(c.content.size());
        dir.write("F.TXT", c.content);
        // A nonzero marker at the buffer's start shows that even an empty file writes the
        // terminating 0 there.
        ds[startup::textBufferOffset] = 0x55;
        EXPECT_EQ(static_cast<std::uint16_t>(load("F.TXT")), static_cast<std::uint16_t>(c.result));
        // A 0 follows the text at the returned count. On failure the buffer's first byte is 0, an
        // empty text.
        EXPECT_EQ(buffer(c.result > 0 ? c.result : 0), 0);
    }
}

TEST_F(FileLoadingTest, NotAnOrdinaryFileGivesAnEmptyText) {
    std::filesystem::create_directory(dir.path() / "D");
    dir.write(".h", "hidden");
    // Results are negated DOS error codes. The directory and the file written as .h and looked up
    // as .H both give noMoreFiles, a missing name gives fileNotFound, and the buffer stays empty.
    EXPECT_EQ(load("D"), -pc::dosError::noMoreFiles);
    EXPECT_EQ(load(".H"), -pc::dosError::noMoreFiles);
    EXPECT_EQ(load("GONE.TXT"), -pc::dosError::fileNotFound);
    EXPECT_EQ(buffer(0), 0);
}

TEST_F(FileLoadingTest, FailedOpenIsReported) {
    dir.write("F.TXT", "hello");
    // The injected open failure's code 5 comes back as -5.
    machine->dos.injectFault(pc::DosCall::open, 5);
    EXPECT_EQ(load("F.TXT"), -5);
}

TEST_F(FileLoadingTest, FailedReadLeavesAnEmptyText) {
    dir.write("F.TXT", "hello");
    machine->dos.injectFault(pc::DosCall::read, 5);
    // Whatever the failed read returns, the buffer's first byte and the byte at that count are
    // both 0.
    const std::int16_t n = load("F.TXT");
    EXPECT_EQ(buffer(0), 0);
    EXPECT_EQ(buffer(n), 0);
}

TEST_F(FileLoadingTest, ProbeNeverEmptiesAFileAndPathClasses) {
    dir.write("KEEP.TXT", "precious");
    // Writes a NUL-terminated name at offset 0x40 of the data segment and returns that offset.
    auto place = [&](const std::string& name) {
        for (std::size_t i = 0; i <= name.size(); ++i)
            ds[static_cast<std::uint16_t>(0x40 + i)] = i < name.size() ? name[i] : 0;
        return std::uint16_t{0x40};
    };
    // probeCreate reports fileExists for an existing name without emptying it, and 0 for a new
    // name without leaving the file behind.
    EXPECT_EQ(startup::probeCreate(ds, place("KEEP.TXT")), pc::dosError::fileExists);
    EXPECT_EQ(dir.read("KEEP.TXT"), "precious");
    EXPECT_EQ(startup::probeCreate(ds, place("NEW.TXT")), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "NEW.TXT"));
    // pathCheck gives 1 for an unmapped drive letter, 2 for the mapped drive C, and 3 for a
    // directory that does not exist.
    EXPECT_EQ(startup::pathCheck(ds, place("F:NEW.TXT")), 1);
    EXPECT_EQ(startup::pathCheck(ds, place("C:NEW.TXT")), 2);
    EXPECT_EQ(startup::pathCheck(ds, place("NOPE\\NEW.TXT")), 3);
}

}  // namespace
