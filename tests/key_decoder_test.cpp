// Terminal input to BIOS key words: every sequence whole, cut short, and followed by more.
#include <gtest/gtest.h>

#include "app/key_decoder.h"

namespace {

using Kind = app::DecodedKey::Kind;

struct Case {
    std::string bytes;
    std::optional<std::uint16_t> key;
};

const Case cases[] = {
    {"a", 0x1E61},           {"A", 0x1E41},           {"1", 0x0231},           {" ", 0x3920},
    {"\r", 0x1C0D},          {"\n", 0x1C0D},          {"\t", 0x0F09},          {"\x7F", 0x0E08},        {"\x08", 0x0E08},
    {"\x03", 0x0000},        {"\x10", 0x1910},        {"\x01", 0x1E01},        {"\xC3\xA9", 0x0082},
    {"\xE2\x94\x80", 0x00C4}, {"\xF0\x9F\x98\x80", std::nullopt},
    {"\x1bOP", 0x3B00},      {"\x1bOS", 0x3E00},      {"\x1b[[A", 0x3B00},     {"\x1b[[E", 0x3F00},
    {"\x1b[11~", 0x3B00},    {"\x1b[15~", 0x3F00},    {"\x1b[17~", 0x4000},    {"\x1b[21~", 0x4400},
    {"\x1b[1;5D", 0x7300},   {"\x1b[1;5C", 0x7400},   {"\x1bOd", 0x7300},      {"\x1bOc", 0x7400},
    {"\x1b[1;5H", 0x7700},   {"\x1b[1;5F", 0x7500},   {"\x1b[7^", 0x7700},     {"\x1b[8^", 0x7500},
    {"\x1b[5;5~", 0x8400},   {"\x1b[6;5~", 0x7600},   {"\x1b[5^", 0x8400},     {"\x1b[6^", 0x7600},
    {"\x1b[Z", 0x0F00},      {"\x1b[9;2u", 0x0F00},   {"\x1bx", 0x2D00},       {"\x1b[27;3;120~", 0x2D00},
    {"\x1b[120;3u", 0x2D00}, {"\x1b[27;5;127~", 0x0E7F}, {"\x1b[127;5u", 0x0E7F}, {"\x1b\x7F", 0x0E7F},
    {"\x1b[2~", 0x5200},     {"\x1b[3~", 0x5300},     {"\x1b[H", 0x4700},      {"\x1b[F", 0x4F00},
    {"\x1bOH", 0x4700},      {"\x1bOF", 0x4F00},      {"\x1b[1~", 0x4700},     {"\x1b[4~", 0x4F00},
    {"\x1b[7~", 0x4700},     {"\x1b[8~", 0x4F00},     {"\x1b[5~", 0x4900},     {"\x1b[6~", 0x5100},
    {"\x1b[A", 0x4800},      {"\x1b[B", 0x5000},      {"\x1b[C", 0x4D00},      {"\x1b[D", 0x4B00},
    {"\x1bOA", 0x4800},      {"\x1b[1;2P", 0x5400},   {"\x1b[200~", std::nullopt},
    {"\x1b[1;3D", 0x7300},   {"\x1b[1;3C", 0x7400},   {"\x1b\x1b[D", 0x7300},  {"\x1b\x1b[6~", 0x7600},
};

TEST(KeyDecoder, EverySequenceWholeCutShortAndFollowed) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const app::DecodedKey whole = app::decodeKey(c.bytes);
        EXPECT_EQ(whole.kind, Kind::complete);
        EXPECT_EQ(whole.length, c.bytes.size());
        EXPECT_EQ(whole.key, c.key);
        for (std::size_t n = 1; n < c.bytes.size(); ++n) EXPECT_EQ(app::decodeKey(c.bytes.substr(0, n)).kind, Kind::partial) << n;
        const app::DecodedKey followed = app::decodeKey(c.bytes + "q");
        EXPECT_EQ(followed.length, c.bytes.size());
        EXPECT_EQ(followed.key, c.key);
    }
}

TEST(KeyDecoder, EscBeforeSomethingElseIsTheEscKey) {
    EXPECT_EQ(app::decodeKey("\x1b").kind, Kind::partial);  // the caller's timeout decides
    for (const char* bytes : {"\x1b\x1b[A", "\x1b\x1bq", "\x1b\r"}) {
        const app::DecodedKey esc = app::decodeKey(bytes);
        EXPECT_EQ(esc.length, 1u) << bytes;
        EXPECT_EQ(esc.key, app::escKeyWord);
    }
}

}  // namespace
