// Terminal input to BIOS key words: every sequence whole, cut short, and followed by more.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "keyboard/key_decoder.h"
#include "keyboard/key_stream.h"
#include "launch/key_script.h"

namespace {

using Kind = keyboard::DecodedKey::Kind;

// One decoder case: the bytes of a single key and the BIOS key word expected, scan code in the
// high byte and character in the low (0x1E61 for a). A nullopt marks input that is consumed whole
// but yields no key word.
struct Case {
    std::string bytes;
    std::optional<std::uint16_t> key;
};

const Case cases[] = {
    {"a", 0x1E61},
    {"A", 0x1E41},
    {"1", 0x0231},
    {" ", 0x3920},
    {"\r", 0x1C0D},
    {"\n", 0x1C0D},
    {"\t", 0x0F09},
    {"\x7F", 0x0E08},
    {"\x08", 0x0E08},
    {"\x03", 0x3E00},
    {"\x1c", 0x0000},
    {"\x10", 0x1910},
    {"\x01", 0x1E01},
    {"\xC3\xA9", std::nullopt},  // characters beyond ASCII: given as characters, for the host to code
    {"\xE2\x94\x80", std::nullopt},
    {"\xF0\x9F\x98\x80", std::nullopt},
    {std::string(1, '\0'), std::nullopt},
    {"\x1bOP", 0x3B00},
    {"\x1bOS", 0x3E00},
    {"\x1b[[A", 0x3B00},
    {"\x1b[[E", 0x3F00},
    {"\x1b[11~", 0x3B00},
    {"\x1b[15~", 0x3F00},
    {"\x1b[17~", 0x4000},
    {"\x1b[21~", 0x4400},
    {"\x1b[1;5D", 0x7300},
    {"\x1b[1;5C", 0x7400},
    {"\x1bOd", 0x7300},
    {"\x1bOc", 0x7400},
    {"\x1b[1;5H", 0x7700},
    {"\x1b[1;5F", 0x7500},
    {"\x1b[7^", 0x7700},
    {"\x1b[8^", 0x7500},
    {"\x1b[5;5~", 0x8400},
    {"\x1b[6;5~", 0x7600},
    {"\x1b[5^", 0x8400},
    {"\x1b[6^", 0x7600},
    {"\x1b[Z", 0x0F00},
    {"\x1b[9;2u", 0x0F00},
    {"\x1bx", 0x2D00},
    {"\x1b"
     "3",
     0x7A00},
    {"\x1b"
     "0",
     0x8100},
    {"\x1f", 0x9500},
    {"\x1b[27;3;120~", 0x2D00},
    {"\x1b[120;3u", 0x2D00},
    {"\x1b[27;5;127~", 0x0E7F},
    {"\x1b[127;5u", 0x0E7F},
    {"\x1b\x7F", 0x0E7F},
    {"\x1b[2~", 0x5200},
    {"\x1b[3~", 0x5300},
    {"\x1b[H", 0x4700},
    {"\x1b[F", 0x4F00},
    {"\x1bOH", 0x4700},
    {"\x1bOF", 0x4F00},
    {"\x1b[1~", 0x4700},
    {"\x1b[4~", 0x4F00},
    {"\x1b[7~", 0x4700},
    {"\x1b[8~", 0x4F00},
    {"\x1b[5~", 0x4900},
    {"\x1b[6~", 0x5100},
    {"\x1b[A", 0x4800},
    {"\x1b[B", 0x5000},
    {"\x1b[C", 0x4D00},
    {"\x1b[D", 0x4B00},
    {"\x1bOA", 0x4800},
    {"\x1b[1;2P", 0x5400},
    {"\x1b[200~", std::nullopt},
    {"\x1b[1;3D", 0x7300},
    {"\x1b[1;3C", 0x7400},
    {"\x1b\x1b[D", 0x7300},
    {"\x1b\x1b[6~", 0xA100},
    {"\x1b[5;3~", 0x9900},
    {"\x1b[6;3~", 0xA100},
    {"\x1b\x1b[5~", 0x9900},
    {"\x1b[97:65;5u", 0x1E01},
    {"\x1b[4294967316~", std::nullopt},
    {"\x1b[20;999999~", std::nullopt},
    {"\x1b[?1;2c", std::nullopt},
    {"\x1b[;;;;;;;;;;;;;;;;;;~", std::nullopt},
};

// Each case is checked three ways. Whole, it must be complete with its exact length and word.
// Every proper prefix must be partial, so no key is settled before its last byte. Followed by q,
// only the sequence's bytes are taken. Rows with no word are still complete: ESC [200~, ESC
// [4294967316~ (2^32 + 20, which must not wrap to 20), and ESC [?1;2c.
TEST(KeyDecoder, EverySequenceWholeCutShortAndFollowed) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const keyboard::DecodedKey whole = keyboard::decodeKey(c.bytes);
        EXPECT_EQ(whole.kind, Kind::complete);
        EXPECT_EQ(whole.length, c.bytes.size());
        EXPECT_EQ(whole.key, c.key);
        for (std::size_t n = 1; n < c.bytes.size(); ++n)
            EXPECT_EQ(keyboard::decodeKey(c.bytes.substr(0, n)).kind, Kind::partial) << n;
        const keyboard::DecodedKey followed = keyboard::decodeKey(c.bytes + "q");
        EXPECT_EQ(followed.length, c.bytes.size());
        EXPECT_EQ(followed.key, c.key);
    }
}

// A lone Esc stays partial for the caller's timeout. Esc followed by Esc [A, by q or by CR is the
// Esc key by itself, one byte long, unlike Esc Esc [D and Esc Esc [6~, which the table reads as
// single Alt keys.
TEST(KeyDecoder, EscBeforeSomethingElseIsTheEscKey) {
    EXPECT_EQ(keyboard::decodeKey("\x1b").kind, Kind::partial);  // the caller's timeout decides
    for (const char* bytes : {"\x1b\x1b[A", "\x1b\x1bq", "\x1b\r"}) {
        const keyboard::DecodedKey esc = keyboard::decodeKey(bytes);
        EXPECT_EQ(esc.length, 1u) << bytes;
        EXPECT_EQ(esc.key, keyboard::escKeyWord);
    }
}

}  // namespace

namespace {

// Drains every key the stream has settled, in order; pastes, characters and mouse reports are
// taken separately by the tests.
std::vector<std::uint16_t> keysOf(keyboard::KeyStream& stream) {
    std::vector<std::uint16_t> keys;
    while (stream.hasKey()) keys.push_back(stream.takeKey());
    return keys;
}

TEST(KeyStream, BrokenSequencesNeverBecomeOtherKeys) {
    struct Case {
        std::vector<std::string> pieces;  // fed one after another, then the wait runs out
        std::vector<std::uint16_t> keys;
    };
    // Forty digits split over two reads make the first case a sequence far too long to keep. The
    // stream must skip to its ~ rather than turn the digits into keys, so only the x remains.
    const std::string digits40(40, '7');
    for (const Case& c : {Case{{"\x1b[" + digits40, digits40 + "~x"}, {0x2D78}},  // cut off, skipped to its end
                          {{"\x1b[1\x1b[A"}, {0x4800}},                           // an Esc inside ends a sequence
                          {{"\x1b[1;5"}, {}},                                     // cut short by the wait
                          {{"\x1b"}, {0x011B}},                                   // a lone Esc is the Esc key
                          {{"\x1b\x1b"}, {0x011B, 0x011B}},
                          {{"\xC3"}, {}},                  // half a UTF-8 character
                          {{"\x1b[", "6~"}, {0x5100}}}) {  // a sequence in two reads
        keyboard::KeyStream stream;
        for (const std::string& piece : c.pieces) stream.feed(piece);
        // timeOut stands for the wait running out. A held lone Esc becomes the Esc key, while a
        // held partial sequence or half character gives nothing.
        stream.timeOut();
        EXPECT_EQ(keysOf(stream), c.keys) << testing::PrintToString(c.pieces);
    }
    keyboard::KeyStream emoji;
    // A four-byte emoji and a two-byte é each give characterKeyWord, and their code points are
    // then taken in the same order.
    emoji.feed("\xF0\x9F\x98\x80\xC3\xA9");
    EXPECT_EQ(keysOf(emoji), (std::vector<std::uint16_t>{keyboard::characterKeyWord, keyboard::characterKeyWord}));
    EXPECT_EQ(emoji.takeCharacter(), U'\U0001F600');
    EXPECT_EQ(emoji.takeCharacter(), U'é');
}

TEST(KeyStream, PastesAreTextBetweenTheirMarks) {
    struct Case {
        std::vector<std::string> pieces;  // fed one after another
        std::vector<std::uint16_t> keys;
        std::vector<std::string> pastes;
    };
    // Between ESC [200~ and ESC [201~ every byte is paste text, including Tab, CR and escape
    // sequences. The marks may be split across reads, and an empty paste still gives a paste key.
    // Keys around a paste come through as usual: x as 0x2D78 and y as 0x1579.
    for (const Case& c :
         {Case{{"x\x1b[200~a\tb\r\x1b[201~y"}, {0x2D78, keyboard::pasteKeyWord, 0x1579}, {"a\tb\r"}},
          {{"\x1b[200~\x1b[A\x1b", "[20", "1~"}, {keyboard::pasteKeyWord}, {"\x1b[A"}},  // keys in it are text
          {{"\x1b[20", "0~a", "b\x1b[201~\x1b[200~\x1b[201~"},
           {keyboard::pasteKeyWord, keyboard::pasteKeyWord},
           {"ab", ""}}}) {
        keyboard::KeyStream stream;
        for (const std::string& piece : c.pieces) stream.feed(piece);
        const std::vector<std::uint16_t> keys = keysOf(stream);
        std::vector<std::string> pastes;
        for (const std::uint16_t key : keys)
            if (key == keyboard::pasteKeyWord) pastes.push_back(stream.takePaste());
        EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.pieces);
        EXPECT_EQ(pastes, c.pastes) << testing::PrintToString(c.pieces);
    }
    keyboard::KeyStream unended;  // held bytes that were not the end mark after all stay in the paste
    unended.feed("\x1b[200~ab\x1b[2");
    unended.timeOut();
    unended.feed("\x1b[201~");
    ASSERT_EQ(keysOf(unended), std::vector<std::uint16_t>{keyboard::pasteKeyWord});
    EXPECT_EQ(unended.takePaste(), "ab\x1b[2");

    keyboard::KeyStream endless;  // a paste longer than any text the editor holds is not kept whole in memory
    endless.feed("\x1b[200~");
    const std::string megabyte(1 << 20, 'x');
    for (int i = 0; i < 8; ++i) endless.feed(megabyte);
    endless.feed("\x1b[201~z");
    ASSERT_EQ(keysOf(endless), (std::vector<std::uint16_t>{keyboard::pasteKeyWord, 0x2C7A}));
    const std::string kept = endless.takePaste();
    // The kept text is cut to more than 60000 bytes but less than one megabyte, and the z after
    // the end mark still arrives as a key.
    EXPECT_GT(kept.size(), 60000u);
    EXPECT_LT(kept.size(), megabyte.size());
}

// SGR mouse reports, whole or in pieces; a malformed one is skipped, never
// taken for keys.
TEST(KeyStream, MouseReportsStandInTheKeys) {
    struct Case {
        std::vector<std::string> pieces;
        std::vector<std::uint16_t> keys;
        std::optional<keyboard::MouseReport> report;
    };
    const std::uint16_t x = 0x2D78, mouse = keyboard::mouseKeyWord;
    // SGR reports are button;column;row, counted from 1, with M for a press and m for a release.
    // So <0;12;3M becomes row 2, column 11, pressed, and <65;1;1m becomes button 65 at 0,0,
    // released. A report missing a field or with a zero coordinate is dropped, while the x after
    // it still arrives.
    for (const Case& c : {Case{{"\x1b[<0;12;3Mx"}, {mouse, x}, keyboard::MouseReport{0, 2, 11, true}},
                          {{"\x1b[<6", "5;1;", "1m"}, {mouse}, keyboard::MouseReport{65, 0, 0, false}},
                          {{"\x1b[<0;12Mx"}, {x}, std::nullopt},
                          {{"\x1b[<0;0;0Mx"}, {x}, std::nullopt}}) {
        keyboard::KeyStream stream;
        for (const std::string& piece : c.pieces) stream.feed(piece);
        stream.timeOut();
        EXPECT_EQ(keysOf(stream), c.keys) << testing::PrintToString(c.pieces);
        if (!c.report) continue;
        const keyboard::MouseReport got = stream.takeMouse();
        EXPECT_EQ(std::tie(got.button, got.row, got.col, got.pressed),
                  std::tie(c.report->button, c.report->row, c.report->col, c.report->pressed));
    }
}

TEST(KeyStream, EscFloodIsDecodedOneByOne) {
    keyboard::KeyStream stream;
    const std::string chunk(4096, '\x1b');
    // 40 reads of 4096 Esc bytes. Each Esc is followed by another, so each decodes at once as one
    // Esc key and the last is settled by timeOut, giving exactly 163840 keys.
    for (int i = 0; i < 40; ++i) stream.feed(chunk);
    stream.timeOut();
    const std::vector<std::uint16_t> keys = keysOf(stream);
    EXPECT_EQ(keys.size(), 40u * 4096u);
    EXPECT_TRUE(std::all_of(keys.begin(), keys.end(), [](std::uint16_t k) { return k == keyboard::escKeyWord; }));
}

// Every key word a PC keyboard gives that the decoder may produce.
std::set<std::uint16_t> knownKeys() {
    // Starts with words the tables below do not produce: 0 from Ctrl-\, the Esc key, the two
    // Backspace words 0x0E08 and 0x0E7F, Shift-Tab, Tab and Enter, as the decoder table maps them.
    std::set<std::uint16_t> known{0x0000, 0x011B, 0x0E08, 0x0E7F, 0x0F00, 0x0F09, 0x1C0D};
    for (int c = 0x01; c <= 0xFF; ++c) known.insert(launch::typedKey(static_cast<std::uint8_t>(c)));
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        known.insert(*launch::namedKey(std::string("alt-") + letter));
        known.insert(*launch::namedKey(std::string("ctrl-") + letter));
    }
    for (char digit = '0'; digit <= '9'; ++digit) known.insert(*launch::namedKey(std::string("alt-") + digit));
    known.insert(*launch::namedKey("ctrl-/"));
    known.insert(keyboard::characterKeyWord);  // a character code page 437 lacks
    for (int scan = 0x3B; scan <= 0x44; ++scan) known.insert(static_cast<std::uint16_t>(scan << 8));  // F1 to F10
    for (int scan = 0x54; scan <= 0x71; ++scan)
        known.insert(static_cast<std::uint16_t>(scan << 8));  // with Shift, Ctrl, Alt
    // Cursor, Home, End, Insert, Delete and page keys, plus further words the decoder may give for
    // them with modifiers.
    for (std::uint16_t k :
         {0x4800, 0x5000, 0x4D00, 0x4B00, 0x4700, 0x4F00, 0x5200, 0x5300, 0x4900, 0x5100, 0x8D00, 0x9100,
          0x7400, 0x7300, 0x7700, 0x7500, 0x9200, 0x9300, 0x8400, 0x7600, 0x9800, 0xA000, 0xA200, 0xA300})
        known.insert(k);
    return known;
}

// Random streams rich in Esc, brackets, digits, separators and UTF-8 pieces: no
// crash, only known keys, the same keys however the stream is cut into reads,
// and every key decided by a bounded start of what follows (so decoding is linear).
TEST(KeyStream, FuzzedStreams) {
    // Esc appears three times and [ twice, so sequences start often. 4294967316 exercises
    // parameter overflow, and the UTF-8 pieces are split so characters arrive broken or mixed.
    static const std::string pieces[] = {
        "\x1b", "\x1b", "\x1b", "[",          "[",    "O",    ";",        ":",    "1",
        "5",    "9",    "27",   "4294967316", "~",    "u",    "^",        "A",    "D",
        "?",    "x",    "\r",   "\x7f",       "\xC3", "\xA9", "\xE2\x94", "\x80", "\xF0\x9F\x98\x80",
        "\x03", " ",    "\x1c"};
    const std::set<std::uint16_t> known = knownKeys();
    // A fixed seed makes every round reproducible.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::string stream;
        const int n = std::uniform_int_distribution<int>(1, 400)(rng);
        for (int i = 0; i < n; ++i)
            stream += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)];
        // Every tenth round ends with 3000 Esc bytes, a bracket and 3000 digits: an overlong
        // parameter after a long Esc run.
        if (round % 10 == 0) stream += std::string(3000, '\x1b') + "[" + std::string(3000, '9');
        keyboard::KeyStream whole, chopped;
        whole.feed(stream);
        // The same bytes fed in reads of 1 to 7 bytes must give the same keys as one read, so no
        // key depends on where the reads split the stream.
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t len = std::uniform_int_distribution<std::size_t>(1, 7)(rng);
            chopped.feed(std::string_view(stream).substr(at, len));
            at += len;
        }
        whole.timeOut();
        chopped.timeOut();
        const std::vector<std::uint16_t> keys = keysOf(whole);
        EXPECT_EQ(keysOf(chopped), keys) << round;
        for (std::uint16_t k : keys) EXPECT_TRUE(known.contains(k)) << std::hex << k;
        // At every offset, decoding only the first maxSequenceLength + 1 bytes must agree with
        // decoding the rest in full, and no key may be longer than maxSequenceLength. The extra
        // byte lets the cut view see past the longest sequence, so each decision rests on a
        // bounded window and the stream decodes in linear time.
        for (std::size_t at = 0; at < stream.size(); ++at) {
            const std::string_view rest = std::string_view(stream).substr(at);
            const keyboard::DecodedKey full = keyboard::decodeKey(rest);
            const keyboard::DecodedKey bounded = keyboard::decodeKey(rest.substr(0, keyboard::maxSequenceLength + 1));
            ASSERT_EQ(full.kind, bounded.kind) << round << " at " << at;
            EXPECT_EQ(full.length, bounded.length);
            EXPECT_EQ(full.key, bounded.key);
            EXPECT_LE(full.length, keyboard::maxSequenceLength);
        }
    }
}

}  // namespace
