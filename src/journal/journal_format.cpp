/*
 * Encodes and decodes the journal: a magic line, then blocks that each carry a four-byte length,
 * their bytes and a four-byte CRC-32 of those bytes, with all numbers little-endian. The first
 * block is the header; each later one is a chunk whose first byte gives its kind. decodeJournal
 * applies the chunks in file order: it appends key events, sets a saving mark that a later event
 * chunk clears, or replaces the header's identity with that of a save.
 */
#include "journal/journal_format.h"

#include <zlib.h>

#include <cstdio>

#include "disk/own_names.h"
#include "disk/saving.h"

namespace journal {

namespace {

constexpr char magic[] = "ched journal 3\n";
// Version 2 is version 3 without the chunk a save appends: a journal an
// earlier ched left is still read, so an upgrade loses no keys.
constexpr char magicBefore[] = "ched journal 2\n";
// Equal lengths let one magicLength serve both comparisons in decodeJournal.
static_assert(sizeof magic == sizeof magicBefore);
// Each chunk after the header begins with its kind.
constexpr char eventsChunk = 'k', savingChunk = 's', savedChunk = 'i';
constexpr std::size_t magicLength = sizeof magic - 1;
constexpr std::size_t eventBytes = 3;

// The CRC of bytes that follow those whose CRC is crc.
std::uint32_t crcAfter(std::uint32_t crc, std::string_view bytes) {
    // zlib continues the CRC from crc, so chaining over parts gives the CRC of their
    // concatenation; 0 starts a fresh one.
    return static_cast<std::uint32_t>(
        ::crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<z_size_t>(bytes.size())));
}

std::uint32_t crcOf(std::string_view bytes) { return crcAfter(0, bytes); }

void putNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void putString(std::string& out, const std::string& text) {
    putNumber(out, text.size(), 4);
    out += text;
}

// Reads little-endian numbers and strings, failing at the end of the bytes.
class Reader {
public:
    explicit Reader(const std::string& bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}
    bool number(std::uint64_t& value, int bytes) {
        if (bytes_.size() - at_ < static_cast<std::size_t>(bytes)) return false;
        value = 0;
        for (int i = 0; i < bytes; ++i) value |= std::uint64_t{static_cast<std::uint8_t>(bytes_[at_++])} << (8 * i);
        return true;
    }
    bool string(std::string& text) {
        std::uint64_t length = 0;
        // A failure after the length is read leaves at_ moved on, which is why decodeJournal keeps
        // each chunk's start itself.
        if (!number(length, 4) || bytes_.size() - at_ < length) return false;
        text = bytes_.substr(at_, length);
        at_ += length;
        return true;
    }
    // A length-prefixed block whose CRC follows it.
    bool checkedBlock(std::string& block) {
        std::uint64_t crc = 0;
        return string(block) && number(crc, 4) && crc == crcOf(block);
    }
    bool atEnd() const { return at_ == bytes_.size(); }
    std::size_t at() const { return at_; }
    // Whether the block from `start` on goes past the bytes' end: the bytes were cut inside it.
    bool cutIn(std::size_t start) const {
        if (bytes_.size() - start < 4) return true;
        std::uint64_t length = 0;
        for (int i = 0; i < 4; ++i) length |= std::uint64_t{static_cast<std::uint8_t>(bytes_[start + i])} << (8 * i);
        // The block is cut when the length field itself, or the length, the bytes and the CRC
        // together, do not fit: with 20 bytes left and a length of 16, 24 are needed.
        return bytes_.size() - start < 4 + length + 4;
    }

private:
    const std::string& bytes_;
    std::size_t at_;
};

std::string checkedBlock(const std::string& block) {
    std::string out;
    out.reserve(block.size() + 8);
    // This is the layout Reader::checkedBlock reads back; the CRC covers the block only, not its
    // length.
    putString(out, block);
    putNumber(out, crcOf(block), 4);
    return out;
}

void putIdentity(std::string& out, const disk::FileIdentity& identity) {
    // Writes 69 bytes in a fixed order that readIdentity follows field by field.
    putNumber(out, identity.exists, 1);
    putNumber(out, identity.device, 8);
    putNumber(out, identity.inode, 8);
    putNumber(out, static_cast<std::uint64_t>(identity.size), 8);
    putNumber(out, static_cast<std::uint64_t>(identity.modified.tv_sec), 8);
    putNumber(out, static_cast<std::uint64_t>(identity.modified.tv_nsec), 8);
    putNumber(out, static_cast<std::uint64_t>(identity.changed.tv_sec), 8);
    putNumber(out, static_cast<std::uint64_t>(identity.changed.tv_nsec), 8);
    putNumber(out, identity.mode, 4);
    putNumber(out, identity.owner, 4);
    putNumber(out, identity.group, 4);
}

bool readIdentity(Reader& in, disk::FileIdentity& identity) {
    std::uint64_t exists = 0, device = 0, inode = 0, size = 0, seconds = 0, nanoseconds = 0;
    std::uint64_t changedSeconds = 0, changedNanoseconds = 0, mode = 0, owner = 0, group = 0;
    const bool whole = in.number(exists, 1) && in.number(device, 8) && in.number(inode, 8) && in.number(size, 8) &&
                       in.number(seconds, 8) && in.number(nanoseconds, 8) && in.number(changedSeconds, 8) &&
                       in.number(changedNanoseconds, 8) && in.number(mode, 4) && in.number(owner, 4) &&
                       in.number(group, 4);
    // identity is filled even when a read failed, with zeros for what was missing; callers go by
    // the returned flag.
    identity = {exists != 0,
                static_cast<dev_t>(device),
                static_cast<ino_t>(inode),
                static_cast<off_t>(size),
                {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)},
                {static_cast<time_t>(changedSeconds), static_cast<long>(changedNanoseconds)},
                static_cast<mode_t>(mode),
                static_cast<uid_t>(owner),
                static_cast<gid_t>(group)};
    return whole;
}

bool decodeHeader(const std::string& block, JournalHeader& h) {
    Reader in(block);
    std::uint64_t started = 0;
    // Reads in the order encodeHeaderTo writes; atEnd rejects any bytes after the name.
    const bool whole = in.number(started, 8) && in.string(h.target) && readIdentity(in, h.identity) &&
                       in.string(h.settings) && in.string(h.original) && in.string(h.name) && in.atEnd();
    h.started = static_cast<std::int64_t>(started);
    return whole;
}

// A save's chunk: the file as saved is what the keys are saved over from now on.
bool decodeSaved(const std::string& block, disk::FileIdentity& identity) {
    Reader in(block, 1);
    return readIdentity(in, identity) && in.atEnd();
}

bool decodeEvents(const std::string& block, std::vector<JournalEvent>& events) {
    // After the kind byte come whole events of three bytes each.
    if ((block.size() - 1) % eventBytes != 0) return false;
    for (std::size_t i = 1; i < block.size(); i += eventBytes) {
        // Rejects the chunk on an unknown event. Events of this block already appended do not
        // survive: the block was whole, so cutIn is false and decodeJournal reports damage.
        if (!launch::isKeyEvent(static_cast<std::uint8_t>(block[i]))) return false;
        const auto event = static_cast<launch::KeyEvent>(block[i]);
        events.emplace_back(event, static_cast<std::uint16_t>(static_cast<std::uint8_t>(block[i + 1]) |
                                                              static_cast<std::uint8_t>(block[i + 2]) << 8));
    }
    return true;
}

bool decodeSaving(const std::string& block, std::optional<SavingMark>& saving) {
    Reader in(block, 1);
    std::uint64_t size = 0, crc = 0;
    if (!in.number(size, 8) || !in.number(crc, 4) || !in.atEnd()) return false;
    saving = SavingMark{size, static_cast<std::uint32_t>(crc)};
    return true;
}

bool decodeChunk(const std::string& block, JournalContents& contents) {
    if (block.empty()) return false;
    if (block[0] == eventsChunk) {
        const std::size_t before = contents.events.size();
        if (!decodeEvents(block, contents.events)) return false;
        // Keys after a save's mark (a Ctrl-S whose save failed) are in no save of it.
        if (contents.events.size() > before) contents.saving.reset();
        return true;
    }
    // Each saved chunk replaces the header's identity, so the last one read wins.
    if (block[0] == savedChunk) return decodeSaved(block, contents.header.identity);
    return block[0] == savingChunk && decodeSaving(block, contents.saving);
}

}  // namespace

SavingMark savingMarkOf(const disk::TextParts& text) {
    std::uint32_t crc = 0;
    // Chaining over the parts gives the same CRC as the text taken as one string.
    for (const std::string_view part : text.parts) crc = crcAfter(crc, part);
    return {text.size(), crc};
}

// Produces the same bytes as a checked block holding the whole header, but hands original over as
// a part of its own. The length is patched in once all parts are measured, and the CRC is chained
// across the fixed part, original and the name.
void encodeHeaderTo(const JournalHeader& h, std::string_view original,
                    const std::function<void(std::string_view)>& write) {
    std::string before = magic;
    putNumber(before, 0, 4);  // the block's length, put in below
    const std::size_t start = before.size();
    putNumber(before, static_cast<std::uint64_t>(h.started), 8);
    putString(before, h.target);
    putIdentity(before, h.identity);
    putString(before, h.settings);
    // Only original's length goes here; its bytes are written between before and after.
    putNumber(before, original.size(), 4);
    std::string after;
    putString(after, h.name);
    // Counts from the first field to the end of the name; the CRC is left out, since it is
    // appended only below.
    const std::size_t length = before.size() - start + original.size() + after.size();
    for (int i = 0; i < 4; ++i) before[start - 4 + i] = static_cast<char>(length >> (8 * i) & 0xFF);
    std::uint32_t crc = crcOf(std::string_view(before).substr(start));
    crc = crcAfter(crc, original);
    crc = crcAfter(crc, after);
    putNumber(after, crc, 4);
    write(before);
    write(original);
    write(after);
}

std::string encodeHeader(const JournalHeader& h) {
    std::string bytes;
    // 128 covers the fixed bytes: 15 of magic, 4 of length, 8 of time, four 4-byte string lengths,
    // 69 of identity and 4 of CRC make 116.
    bytes.reserve(h.original.size() + h.target.size() + h.settings.size() + h.name.size() + 128);
    encodeHeaderTo(h, h.original, [&bytes](std::string_view part) { bytes += part; });
    return bytes;
}

std::string encodeEvents(const std::vector<JournalEvent>& events) {
    std::string block(1, eventsChunk);
    for (const auto& [event, key] : events) {
        block.push_back(static_cast<char>(event));
        putNumber(block, key, 2);
    }
    return checkedBlock(block);
}

std::string encodeSaved(const disk::FileIdentity& identity) {
    std::string block(1, savedChunk);
    putIdentity(block, identity);
    return checkedBlock(block);
}

std::string encodeSaving(const SavingMark& mark) {
    std::string block(1, savingChunk);
    putNumber(block, mark.size, 8);
    putNumber(block, mark.crc, 4);
    return checkedBlock(block);
}

JournalReading decodeJournal(const std::string& bytes) {
    // Bytes shorter than the magic compare unequal and are rejected here.
    if (bytes.compare(0, magicLength, magic) != 0 && bytes.compare(0, magicLength, magicBefore) != 0)
        return {std::nullopt, "it is not a journal of this version of ched"};
    Reader in(bytes, magicLength);
    JournalContents contents;
    std::string block;
    if (!in.checkedBlock(block) || !decodeHeader(block, contents.header))
        return {std::nullopt, "its header is damaged"};
    while (!in.atEnd()) {
        // The chunk's start is kept because a failed read may already have moved the reader past
        // the chunk's length field.
        const std::size_t start = in.at();
        if (in.checkedBlock(block) && decodeChunk(block, contents)) continue;
        // A disk that filled up cuts the journal inside its last chunk: the keys before it are whole.
        if (in.cutIn(start)) return {std::move(contents), {}, start};
        return {std::nullopt, "it is damaged after " + std::to_string(contents.events.size()) + " keys"};
    }
    return {std::move(contents), {}};
}

std::filesystem::path journalPathFor(const std::filesystem::path& name) {
    const std::filesystem::path state = disk::stateDirectory();
    if (state.empty()) return {};
    char crc[9];
    // Eight lowercase hex digits plus the NUL fill the nine-character buffer, so files with one
    // base name in different directories get different journals unless their CRCs collide.
    std::snprintf(crc, sizeof crc, "%08x", crcOf(name.string()));
    return state / disk::fittingName(name.filename().string(), std::string("-") + crc + ".journal");
}

std::filesystem::path journalName(const std::filesystem::path& given) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
    // When absolute fails, the name is used as given; lexically_normal drops . and .. without
    // reading the disk, so /a/b/../c becomes /a/c whatever b is.
    return (ec ? given : absolute).lexically_normal();
}

}  // namespace journal
