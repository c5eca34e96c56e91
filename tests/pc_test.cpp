// The emulated PC: memory addressing, BIOS video semantics, DOS files over host directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <utility>

#include "pc/pc.h"
#include "support.h"

namespace {

using pc::Registers;

// The linear address is segment*16+offset held to 20 bits: FFFF:0010 gives 0xFFFF0+0x10 =
// 0x100000, which lands on 0.
TEST(Memory, SegmentOffsetWrapsAtOneMegabyte) {
    auto m = std::make_unique<pc::Memory>();
    m->write16(0xFFFF, 0x0010, 0xBEEF);  // linear 0x100000 wraps to 0
    EXPECT_EQ(m->read16(0x0000, 0x0000), 0xBEEF);
    // Both pairs name linear 0x10, so they must read the same byte.
    EXPECT_EQ(m->read8(0x0001, 0x0000), m->read8(0x0000, 0x0010));
    // A block written across the end of its segment wraps to the segment's start.
    const std::uint8_t block[] = {1, 2, 3, 4};
    // Bytes 1 and 2 go to FFFE and FFFF, then 3 and 4 to offsets 0 and 1 of the same segment, read
    // back little-endian as 0x0201 and 0x0403.
    m->writeBytes(0x2000, 0xFFFE, block, 4);
    EXPECT_EQ(m->read16(0x2000, 0xFFFE), 0x0201);
    EXPECT_EQ(m->read16(0x2000, 0x0000), 0x0403);
    // Linear 0x30000, where an unwrapped write would have carried on, stays untouched.
    EXPECT_EQ(m->read8(0x3000, 0x0000), 0);
}

// Every way the program or the BIOS writes video memory marks the rows it
// reaches, in either text page, so that a display takes again only those;
// reads, and writes elsewhere, mark nothing.
TEST(Memory, VideoWritesMarkTheirRows) {
    // Each case names how it writes, performs the write, and gives the mask it should leave: bit n
    // for text row n, 160 bytes to a row.
    struct Case {
        const char* how;
        std::function<void(pc::Pc&)> write;
        std::uint32_t rows;
    };
    // 320 bytes are two rows' worth, enough to span three rows when they start inside one.
    static const std::uint8_t bytes[320] = {};
    // Worked rows: 160*3+5 = 485 is row 3; a word at 639 covers bytes 639 and 640, rows 3 and 4;
    // 320 bytes from 1602 end at 1921, rows 10 to 12; two bytes at FFFF wrap to offset 0, row 0;
    // 3999 on the monochrome page is row 24's last byte; offset 4000 is just past 25 rows of 160.
    const Case cases[] = {
        {"write8", [](pc::Pc& m) { m.memory.write8(0xB800, 160 * 3 + 5, 'x'); }, 1u << 3},
        {"write16 across a row's end", [](pc::Pc& m) { m.memory.write16(0xB800, 160 * 4 - 1, 0x0741); }, 3u << 3},
        {"writeBytes in one move", [](pc::Pc& m) { m.memory.writeBytes(0xB800, 160 * 10 + 2, bytes, 320); }, 7u << 10},
        {"writeBytes wrapping its segment", [](pc::Pc& m) { m.memory.writeBytes(0xB800, 0xFFFF, bytes, 2); }, 1u},
        {"the monochrome page", [](pc::Pc& m) { m.memory.write8(0xB000, 160 * 24 + 159, 'x'); }, 1u << 24},
        {"a writable segment window", [](pc::Pc& m) { m.memory.segmentBytes(0xB800); }, pc::allVideoRows},
        {"BIOS write character",
         [](pc::Pc& m) {
             // Cursor to row 10, column 78, then three characters: they run into row 11, so rows
             // 10 and 11 are marked (3u << 10).
             Registers pos{.ax = 0x0200, .dx = 0x0A4E};
             m.int10(pos);
             Registers write{.ax = 0x0941, .bx = 0x0007, .cx = 3};
             m.int10(write);
         },
         3u << 10},
        {"BIOS scroll",
         [](pc::Pc& m) {
             // Scrolls rows 2 to 5 (CH = 2, DH = 5) by one line, marking those four rows, 0xF <<
             // 2.
             Registers up{.ax = 0x0601, .bx = 0x0700, .cx = 0x0200, .dx = 0x054F};
             m.int10(up);
         },
         0xFu << 2},
        {"outside video memory", [](pc::Pc& m) { m.memory.write8(0x1234, 0, 1); }, 0},
        {"past the rows shown", [](pc::Pc& m) { m.memory.write8(0xB800, 4000, 1); }, 0},
        {"reads",
         [](pc::Pc& m) {
             (void)m.memory.read16(0xB800, 0);
             (void)std::as_const(m.memory).segmentBytes(0xB800);
             (void)m.video.rowBytes(3);
         },
         0},
    };
    // Each case gets its own machine and first takes the rows already marked; taking clears them,
    // so the second take holds only what the case wrote.
    for (const Case& c : cases) {
        auto machine = std::make_unique<pc::Pc>();
        EXPECT_EQ(machine->memory.takeWrittenRows(), pc::allVideoRows) << "a fresh screen is all written";
        c.write(*machine);
        EXPECT_EQ(machine->memory.takeWrittenRows(), c.rows) << c.how;
    }
}

// 'A' with attribute 0x1E, three times from column 78, fills columns 78 and 79 and column 0 of row
// 11; the cursor stays where it was and three cells are counted.
TEST(VideoBios, WriteCharAttrRepeatsFromCursorAndLeavesIt) {
    auto machine = std::make_unique<pc::Pc>();
    Registers pos{.ax = 0x0200, .dx = 0x0A4E};  // row 10, col 78
    machine->int10(pos);
    Registers write{.ax = 0x0941, .bx = 0x001E, .cx = 3};
    machine->int10(write);
    EXPECT_EQ(test::screenRow(*machine, 10).substr(78), "AA");
    EXPECT_EQ(test::screenRow(*machine, 11)[0], 'A');  // runs on into the next row
    EXPECT_EQ(test::screenAttr(*machine, 11, 0), 0x1E);
    EXPECT_EQ(machine->video.cursorRow(), 10);
    EXPECT_EQ(machine->video.cursorCol(), 78);
    EXPECT_EQ(machine->stats.cellsWritten, 3u);
}

TEST(VideoBios, ScrollMovesRowsAndBlanksWithTheFillAttribute) {
    auto machine = std::make_unique<pc::Pc>();
    // Columns 0 to 4 of rows 0 to 3 get the row's digit ('0' + row) with attribute 7.
    for (int row = 0; row < 4; ++row) {
        Registers pos{.ax = 0x0200, .dx = static_cast<std::uint16_t>(row << 8)};
        machine->int10(pos);
        Registers write{.ax = static_cast<std::uint16_t>(0x0930 + row), .bx = 0x07, .cx = 5};
        machine->int10(write);
    }
    // BH is the attribute of the blanked line. Column 4 lies outside the window and keeps its
    // digit, which is why row 0 reads "11110" and row 3 "    3".
    Registers up{.ax = 0x0601, .bx = 0x7000, .cx = 0x0000, .dx = 0x0303};  // rows 0-3, cols 0-3, one line up
    machine->int10(up);
    EXPECT_EQ(test::screenRow(*machine, 0).substr(0, 5), "11110");
    EXPECT_EQ(test::screenRow(*machine, 3).substr(0, 5), "    3");
    EXPECT_EQ(test::screenAttr(*machine, 3, 0), 0x70);
    // Down by one in the same window blanks row 0 and moves the former row 0, "1111", to row 1.
    Registers down{.ax = 0x0701, .bx = 0x1000, .cx = 0x0000, .dx = 0x0303};
    machine->int10(down);
    EXPECT_EQ(test::screenRow(*machine, 0).substr(0, 4), "    ");
    EXPECT_EQ(test::screenRow(*machine, 1).substr(0, 4), "1111");
    Registers clear{.ax = 0x0600, .bx = 0x0700, .cx = 0x0000, .dx = 0x184F};  // line count 0 blanks it all
    machine->int10(clear);
    EXPECT_EQ(test::screenRow(*machine, 1), std::string(80, ' '));
    // Every scroll call counts, the one that blanks the whole window included.
    EXPECT_EQ(machine->stats.scrolls, 3u);
}

// Bit 0 of port 3DA is polled as the retrace flag. Each pass waits for it to clear, then to set;
// the machine flips it on reads, so both waits end and each full wait counts once. A Pc built with
// true uses segment B000, the default B800.
TEST(Ports, StatusPortEndsEveryRetraceWaitAtOnce) {
    auto machine = std::make_unique<pc::Pc>();
    for (int i = 0; i < 3; ++i) {
        while (machine->in8(0x3DA) & 1) {}
        while (!(machine->in8(0x3DA) & 1)) {}
    }
    EXPECT_EQ(machine->stats.retraceWaits, 3u);
    auto mono = std::make_unique<pc::Pc>(true);
    EXPECT_EQ(mono->video.videoSegment(), 0xB000);
    EXPECT_EQ(machine->video.videoSegment(), 0xB800);
}

class DosTest : public ::testing::Test {
protected:
    // Mixed-case names on the host let lookups in upper or lower case test case folding.
    DosTest() {
        machine->dos.mapDrive('C', dir.path());
        std::filesystem::create_directory(dir.path() / "Sub");
        dir.write("Sub/Notes.Txt", "hello");
    }
    // Calls DOS with the name placed at 2000:0000.
    Registers call(std::uint16_t ax, const std::string& name, std::uint16_t cx = 0) {
        // i == name.size() writes the terminating 0 that ends the name in memory.
        for (std::size_t i = 0; i <= name.size(); ++i)
            machine->memory.write8(0x2000, static_cast<std::uint16_t>(i), i < name.size() ? name[i] : 0);
        Registers r{.ax = ax, .cx = cx, .ds = 0x2000};
        machine->int21(r);
        return r;
    }
    test::TempDir dir;
    std::unique_ptr<pc::Pc> machine = std::make_unique<pc::Pc>();
};

TEST_F(DosTest, NamesResolveCaseInsensitivelyWithEitherSeparator) {
    // Drive letter in either case, with or without a root, either slash, and a "." step all reach
    // Sub/Notes.Txt; no carry means the name resolved.
    for (const char* name : {"C:\\SUB\\NOTES.TXT", "sub/notes.txt", "c:sub\\NOTES.txt", "\\SUB\\.\\NOTES.TXT"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(call(0x4300, name).carry);
    }
}

TEST_F(DosTest, NamesNeverLeaveTheDrive) {
    dir.write("../outside-ched-test.txt", "x");
    // The lookup ends at the drive's own root, where no such file is, and not in the host
    // directory above it.
    EXPECT_EQ(call(0x4300, "..\\..\\outside-ched-test.txt").ax, pc::dosError::fileNotFound);
    EXPECT_EQ(call(0x4300, "SUB\\..\\..\\SUB\\NOTES.TXT").carry, false);  // .. at the root stays there
    // A host absolute path must not resolve either; only the carry is checked here, not which
    // error.
    EXPECT_TRUE(call(0x4300, "/etc/passwd").carry);
    std::filesystem::remove(dir.path() / "../outside-ched-test.txt");
}

// Missing file, missing directory, unmapped letter, opening a directory, and create-new over an
// existing file each give their own code.
TEST_F(DosTest, ErrorCodes) {
    EXPECT_EQ(call(0x4300, "MISSING.TXT").ax, pc::dosError::fileNotFound);
    EXPECT_EQ(call(0x4300, "NODIR\\X.TXT").ax, pc::dosError::pathNotFound);
    EXPECT_EQ(call(0x4300, "Q:X").ax, pc::dosError::invalidDrive);
    EXPECT_EQ(call(0x3D00, "SUB").ax, pc::dosError::accessDenied);
    EXPECT_EQ(call(0x5B00, "SUB\\NOTES.TXT").ax, pc::dosError::fileExists);
    // The failed create-new left the existing file's contents as they were.
    EXPECT_EQ(dir.read("Sub/Notes.Txt"), "hello");
}

TEST_F(DosTest, AttributesAndFindFirst) {
    dir.write(".hidden", "h");
    dir.write("RO.TXT", "r");
    ::chmod((dir.path() / "RO.TXT").c_str(), 0444);
    EXPECT_EQ(call(0x4300, "SUB").cx, pc::dosAttr::directory);
    EXPECT_EQ(call(0x4300, ".HIDDEN").cx, pc::dosAttr::hidden);
    EXPECT_EQ(call(0x4300, "RO.TXT").cx, pc::dosAttr::readOnly);
    // Sets the transfer area to segment 3000, where find-first writes its result.
    Registers dta{.ax = 0x1A00, .ds = 0x3000};
    machine->int21(dta);
    EXPECT_FALSE(call(0x4E00, "RO.TXT").carry);
    EXPECT_EQ(call(0x4E00, "SUB\\NOTES.TXT").carry, false);
    // The size sits at offsets 26 (low word) and 28 (high word): 5 and 0 for "hello".
    EXPECT_EQ(machine->memory.read16(0x3000, 26), 5);
    EXPECT_EQ(machine->memory.read16(0x3000, 28), 0);
    // With CX 0, find-first passes over directories and hidden files; asking with the directory
    // attribute in CX finds SUB.
    EXPECT_EQ(call(0x4E00, "SUB").ax, pc::dosError::noMoreFiles);
    EXPECT_EQ(call(0x4E00, ".HIDDEN").ax, pc::dosError::noMoreFiles);
    EXPECT_FALSE(call(0x4E00, "SUB", pc::dosAttr::directory).carry);
}

TEST_F(DosTest, CreateReadDeleteAndInjectedFaults) {
    // Create-new returns the handle in AX; close takes it in BX.
    const Registers created = call(0x5B00, "NEW.TXT", 0x20);
    ASSERT_FALSE(created.carry);
    Registers close{.ax = 0x3E00, .bx = created.ax};
    machine->int21(close);
    EXPECT_FALSE(close.carry);
    EXPECT_FALSE(call(0x4100, "NEW.TXT").carry);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "NEW.TXT"));
    const Registers opened = call(0x3D00, "SUB\\NOTES.TXT");
    // Asks for up to 100 bytes at 4000:0010; AX gives the 5 actually read, since the file is
    // shorter.
    Registers read{.ax = 0x3F00, .bx = opened.ax, .cx = 100, .dx = 0x0010, .ds = 0x4000};
    machine->int21(read);
    EXPECT_EQ(read.ax, 5);
    EXPECT_EQ(machine->memory.read8(0x4000, 0x0010), 'h');
    // With the fault injected, opening a file that exists fails and AX carries the injected code
    // 4.
    machine->dos.injectFault(pc::DosCall::open, 4);
    EXPECT_EQ(call(0x3D00, "SUB\\NOTES.TXT").ax, 4);
}

// A drive held in memory: the same answers as a host directory, and nothing of
// what the program does there reaches the disk.
class MemoryDriveTest : public DosTest {
protected:
    MemoryDriveTest() {
        // Remaps C to a memory directory holding only Notes.Txt; the host directory from DosTest,
        // with its Sub, stays on disk but is no longer reached through C.
        machine->dos.mapDrive('C', pc::MemoryDirectory{{"Notes.Txt", std::make_shared<const std::string>("hello")}});
    }
    Registers read(std::uint16_t handle, std::uint16_t count) {
        Registers r{.ax = 0x3F00, .bx = handle, .cx = count, .dx = 0x0010, .ds = 0x4000};
        machine->int21(r);
        return r;
    }
};

TEST_F(MemoryDriveTest, AnswersAsAHostDirectoryWould) {
    struct Case {
        std::uint16_t ax;
        const char* name;
        bool carry;
        std::uint16_t result;  // AX on an error, CX for attributes
    };
    // A lone backslash is the root and reports the directory attribute; SUB exists only on the
    // host, so here it is a missing path.
    for (const Case& c : {Case{0x4300, "notes.txt", false, 0}, Case{0x4300, "C:\\NOTES.TXT", false, 0},
                          Case{0x4300, "\\", false, pc::dosAttr::directory},
                          Case{0x4300, "MISSING.TXT", true, pc::dosError::fileNotFound},
                          Case{0x4300, "SUB\\NOTES.TXT", true, pc::dosError::pathNotFound},
                          Case{0x5B00, "NOTES.TXT", true, pc::dosError::fileExists},
                          Case{0x3D00, "MISSING.TXT", true, pc::dosError::fileNotFound}}) {
        SCOPED_TRACE(c.name);
        const Registers r = call(c.ax, c.name);
        EXPECT_EQ(r.carry, c.carry);
        // On failure the code is in AX; on success CX holds the attributes, 0 for a plain file.
        EXPECT_EQ(c.carry ? r.ax : r.cx, c.result);
    }
}

TEST_F(MemoryDriveTest, ReadsFindsCreatesAndDeletesInMemory) {
    const Registers opened = call(0x3D00, "NOTES.TXT");
    ASSERT_FALSE(opened.carry);
    // From "hello", three bytes then up to 100: the second read gets the last 2, "lo", putting 'o'
    // at 0x11, and a third read at the end gets 0.
    EXPECT_EQ(read(opened.ax, 3).ax, 3);
    EXPECT_EQ(read(opened.ax, 100).ax, 2);
    EXPECT_EQ(machine->memory.read8(0x4000, 0x0011), 'o');
    EXPECT_EQ(read(opened.ax, 100).ax, 0);
    Registers dta{.ax = 0x1A00, .ds = 0x3000};
    machine->int21(dta);
    EXPECT_FALSE(call(0x4E00, "notes.txt").carry);
    EXPECT_EQ(machine->memory.read16(0x3000, 26), 5);
    // The found name starts at offset 30 of the transfer area.
    EXPECT_EQ(machine->memory.read8(0x3000, 30), 'N');
    const Registers created = call(0x5B00, "NEW.TXT");
    ASSERT_FALSE(created.carry);
    EXPECT_EQ(read(created.ax, 10).ax, 0);
    EXPECT_FALSE(call(0x4300, "NEW.TXT").carry);
    EXPECT_FALSE(call(0x4100, "NEW.TXT").carry);
    EXPECT_EQ(call(0x4300, "NEW.TXT").ax, pc::dosError::fileNotFound);
    Registers space{.ax = 0x3600};
    machine->int21(space);
    EXPECT_EQ(space.ax, 8);
    // The host directory still holds only Sub, since NEW.TXT lived and died in memory; the
    // iterator does not recurse, so Sub's own file is not counted.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // the host's Sub alone
}

}  // namespace

namespace {

// Symbolic links are followed only as far as they stay inside the drive, in every
// call that takes a name: a link to a file, a directory or .. outside is unknown.
TEST(DosConfinement, SymbolicLinksNeverLeaveTheDrive) {
    test::TempDir dir;
    const std::filesystem::path drive = dir.path() / "d";
    std::filesystem::create_directory(drive);
    std::filesystem::create_directory(dir.path() / "outdir");
    dir.write("outside.txt", "secret");
    dir.write("outdir/X.TXT", "secret");
    dir.write("d/INSIDE.TXT", "mine");
    // Links leaving by a relative path, an absolute path, a directory, .. itself, and to a missing
    // target outside; IN.LNK alone stays inside.
    std::filesystem::create_symlink("../outside.txt", drive / "FILE.LNK");
    std::filesystem::create_symlink(dir.path() / "outside.txt", drive / "ABS.LNK");
    std::filesystem::create_symlink("../outdir", drive / "DIR.LNK");
    std::filesystem::create_symlink("..", drive / "UP");
    std::filesystem::create_symlink("../nowhere.txt", drive / "DANGLE.LNK");
    std::filesystem::create_symlink("INSIDE.TXT", drive / "IN.LNK");
    auto machine = std::make_unique<pc::Pc>();
    machine->dos.mapDrive('C', drive);
    auto call = [&](std::uint16_t ax, const std::string& name) {
        for (std::size_t i = 0; i <= name.size(); ++i)
            machine->memory.write8(0x2000, static_cast<std::uint16_t>(i), i < name.size() ? name[i] : 0);
        // CX 0x20 goes with every call, so the create calls have an attribute to use.
        Registers r{.ax = ax, .cx = 0x20, .ds = 0x2000};
        machine->int21(r);
        return r;
    };
    for (const char* name : {"FILE.LNK", "ABS.LNK", "DIR.LNK\\X.TXT", "UP\\OUTSIDE.TXT", "UP", "DANGLE.LNK"}) {
        // Each name goes through create, open, delete, attributes, find-first and create-new; the
        // trace shows the function number, ax >> 8.
        for (std::uint16_t ax : {0x3C00, 0x3D00, 0x4100, 0x4300, 0x4E00, 0x5B00}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(ax >> 8));
            const Registers r = call(ax, name);
            EXPECT_TRUE(r.carry);
            EXPECT_EQ(r.ax, pc::dosError::pathNotFound);
        }
    }
    // Nothing done through the links changed the outside files.
    EXPECT_EQ(dir.read("outside.txt"), "secret");
    EXPECT_EQ(dir.read("outdir/X.TXT"), "secret");
    // Creating through DANGLE.LNK must not make its target beside the drive.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere.txt"));
    EXPECT_FALSE(call(0x4300, "IN.LNK").carry);  // a link that stays inside is followed
    EXPECT_FALSE(call(0x3D00, "IN.LNK").carry);
}

}  // namespace
