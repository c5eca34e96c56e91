#include "origins/origin_shadow.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "origins/origin_runs.h"
#include "origins/pasted_cells.h"
#include "pc/text_bytes.h"
#include "text/text_conversion.h"

namespace origins {

namespace {

constexpr std::size_t segmentSize = 0x10000;

// Where the image's first record stands (after the text's start marker), and how many it has.
std::pair<int, std::size_t> imageBounds(const editor::Session& s) {
    const int base = s.textBase + s.lineWidth, endRecord = s.textEnd - s.lineLast;
    return {base, static_cast<std::size_t>(std::max(0, (endRecord - base + s.lineWidth - 1) / s.lineWidth))};
}

}  // namespace

OriginShadow::OriginShadow(const staging::StagedText& staged) : staged_(staged) {
    static_assert(pc::RecordEnd{} == pc::RecordEnd::lineEnd, "a record's end kept in zeroed pages");
}

// The helpers below run for every byte copied or set one at a time; kept inline.
[[gnu::always_inline]] inline std::int32_t OriginShadow::originAt(const std::uint8_t* segment, std::uint16_t at) const {
    return segment[at] == value_[at] ? origin_[at] : typedOrigin;
}

[[gnu::always_inline]] inline void OriginShadow::changedAt(int first, int last) { records_.changed(first, last); }

[[gnu::always_inline]] inline void OriginShadow::touched(std::uint16_t at, std::uint16_t count) {
    if (count > 0 && at <= roomLast_ && at + count - 1 >= roomFirst_) changedAt(at, at + count - 1);
}

// A load starts the shadow afresh: a run of the editor in a fresh machine (an
// undo, a recovery) loads the same text and follows it from there.
void OriginShadow::loaded(const std::uint8_t* segment, std::uint16_t first, std::uint16_t count) {
    const std::string& text = staged_.bytes;
    origin_.clear();
    value_.clear();
    roomFirst_ = 0;
    roomLast_ = 0xFFFF;
    records_.forget();
    end_.clear();
    lineWidth_ = 0;
    lineEndsMade_ = 0;
    pushedOut_.clear();
    // The editor drops ^Z at the text's end; anything else means it holds another text.
    followed_ = count <= text.size() &&
                text.compare(0, count, reinterpret_cast<const char*>(segment + first), count) == 0 &&
                std::all_of(text.begin() + count, text.end(), [](char c) { return c == pc::bytes::ctrlZ; });
    if (first + count > segmentSize) {  // past the segment's end: no text the editor holds
        followed_ = false;
        return;
    }
    origin_.rising(first, count, 0);
    std::memcpy(value_.data() + first, segment + first, count);
}

// Copied in the direction that reads each source byte before the copy overwrites it.
void OriginShadow::copying(const std::uint8_t* segment, std::uint16_t to, std::uint16_t from, std::uint16_t count) {
    const bool forward = static_cast<std::uint16_t>(to - from) >= count;
    const bool wraps = from + count > segmentSize || to + count > segmentSize;
    const bool carriesEnds = carriesRecordEnds(to, from, count) && !wraps;
    if (carriesEnds) {
        const int n = count / lineWidth_;
        for (int k = 0; k < n; ++k) {
            const int i = (forward ? k : n - 1 - k) * lineWidth_;
            end_[static_cast<std::uint16_t>(to + i)] = end_[static_cast<std::uint16_t>(from + i)];
        }
    }
    if (carriesEnds && movesRecords(to, from)) {
        const int n = count / lineWidth_;
        // A record holding no byte the keys changed since the last wait keeps its image.
        records_.moving(to, from, n, forward, [&](int record) {
            return std::memcmp(segment + record, value_.data() + record, static_cast<std::size_t>(lineWidth_)) == 0;
        });
    } else {
        touched(to, count);
    }
    carryOrigins(segment, to, from, count);
}

void OriginShadow::copyingCharacters(const std::uint8_t* segment, std::uint16_t to, std::uint16_t from,
                                     std::uint16_t count) {
    touched(to, count);
    carryOrigins(segment, to, from, count);
}

// Each byte copied stands for what its source stood for. A block at a time,
// in the order that reads every source before it is overwritten; a block the
// keys left as the shadow saw it moves whole.
void OriginShadow::carryOrigins(const std::uint8_t* segment, std::uint16_t to, std::uint16_t from,
                                std::uint16_t count) {
    const bool forward = static_cast<std::uint16_t>(to - from) >= count;
    const bool wraps = from + count > segmentSize || to + count > segmentSize;
    constexpr int block = 256;
    for (int done = 0; done < count; done += block) {
        const int n = std::min(block, count - done), k = forward ? done : count - done - n;
        const int source = from + k, at = to + k;
        if (!wraps && std::memcmp(segment + source, value_.data() + source, static_cast<std::size_t>(n)) == 0) {
            origin_.move(static_cast<std::size_t>(at), static_cast<std::size_t>(source), static_cast<std::size_t>(n));
            std::memmove(value_.data() + at, value_.data() + source, static_cast<std::size_t>(n));
            continue;
        }
        for (int j = 0; j < n; ++j) {
            const int i = k + (forward ? j : n - 1 - j);
            const auto byteFrom = static_cast<std::uint16_t>(from + i), byteTo = static_cast<std::uint16_t>(to + i);
            origin_.set(byteTo, originAt(segment, byteFrom));
            value_[byteTo] = segment[byteFrom];
        }
    }
}

// The count bytes at `at`, as they now are, all stand for one origin.
void OriginShadow::setOrigin(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count, std::int32_t origin) {
    touched(at, count);
    if (count == 1) {
        origin_.set(at, origin);
        value_[at] = segment[at];
    } else if (at + count <= segmentSize) {
        origin_.fill(at, count, origin);
        std::memcpy(value_.data() + at, segment + at, count);
    } else {
        for (std::uint16_t i = 0; i < count; ++i) {
            const auto p = static_cast<std::uint16_t>(at + i);
            origin_.set(p, origin);
            value_[p] = segment[p];
        }
    }
}

void OriginShadow::cleared(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count) {
    setOrigin(segment, at, count, typedOrigin);
}

void OriginShadow::typed(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count) {
    setOrigin(segment, at, count, keyedOrigin);
}

void OriginShadow::pushingOut(const std::uint8_t* segment, std::uint16_t at) {
    if (!followed_) return;
    const std::int32_t origin = originAt(segment, at);
    if (origin >= 0 && origin < pastedOrigin) pushedOut_.push_back(staged_.pieceOf(static_cast<std::size_t>(origin)));
}

void OriginShadow::standFor(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count, std::uint16_t source) {
    setOrigin(segment, at, count, originAt(segment, source));
}

// Whole records copied carry what follows each of them, except the part of a
// split line that goes into the record just opened for it (it ends as the
// opening said, whatever the split line ends with). Records moved off their
// places and back (the reformat moves the text after its block up out of its
// way, then down behind the lines it made) carry it there and back.
bool OriginShadow::carriesRecordEnds(std::uint16_t to, std::uint16_t from, std::uint16_t count) const {
    if (lineWidth_ == 0 || count % lineWidth_ != 0 || to < textBase_ || from < textBase_) return false;
    if ((to - textBase_) % lineWidth_ != 0 && (from - textBase_) % lineWidth_ != 0) return false;
    return !(count == lineWidth_ && to == lastOpened_);
}

bool OriginShadow::movesRecords(std::uint16_t to, std::uint16_t from) const {
    return (to - textBase_) % lineWidth_ == 0 && (from - textBase_) % lineWidth_ == 0;
}

void OriginShadow::changedRecords(std::uint16_t first, std::uint16_t last) {
    if (lineWidth_ > 0) changedAt(first, last + lineWidth_ - 1);
}

void OriginShadow::opened(std::uint16_t record, pc::RecordEnd before) {
    if (lineWidth_ == 0) return;
    if (wrapsEndLines_ && before == pc::RecordEnd::joinedByBlank) before = pc::RecordEnd::lineEnd;
    const auto previous = static_cast<std::uint16_t>(record - lineWidth_);
    end_[record] = end_[previous];
    end_[previous] = before;
    lastOpened_ = record;
    lineEndsMade_ += before == pc::RecordEnd::lineEnd;
    changedRecords(previous, record);
}

void OriginShadow::ends(std::uint16_t record, pc::RecordEnd end) {
    if (lineWidth_ == 0) return;
    if (wrapsEndLines_ && end == pc::RecordEnd::joinedByBlank) end = pc::RecordEnd::lineEnd;
    end_[record] = end;
    changedRecords(record, record);
}

void OriginShadow::removing(std::uint16_t first, std::uint16_t last) {
    if (lineWidth_ == 0) return;
    const auto previous = static_cast<std::uint16_t>(first - lineWidth_);
    if (end_[last] == pc::RecordEnd::lineEnd) end_[previous] = pc::RecordEnd::lineEnd;
    changedRecords(previous, previous);
}

// A record of the loaded text goes on in the next one when no line end of the
// file lies between the last piece it shows and the first the next one shows,
// or when both show one piece (a page mark's text the row's end cut).
void OriginShadow::loadEnds(const editor::Session& s) {
    textBase_ = s.textBase;
    lineWidth_ = s.lineWidth;
    const auto pieceAt = [&](int at) {
        const std::int32_t origin = originAt(s.ds.bytes, static_cast<std::uint16_t>(at));
        return origin < 0 || origin >= pastedOrigin ? typedOrigin : static_cast<std::int32_t>(staged_.pieceOf(origin));
    };
    const int endRecord = s.textEnd - s.lineLast;
    for (int record = s.textBase + s.lineWidth; record + s.lineWidth < endRecord; record += s.lineWidth) {
        std::int32_t a = typedOrigin, b = typedOrigin;
        for (int i = s.lineWidth - 1; i >= 0 && a < 0; --i) a = pieceAt(record + i);
        for (int i = 0; i < s.lineWidth && b < 0; ++i) b = pieceAt(record + s.lineWidth + i);
        const bool samePiece = a >= 0 && b == a && !staged_.piece(static_cast<std::size_t>(a)).lineEnd;
        if (samePiece ||
            (a >= 0 && b > a && staged_.lineEndsWithin(static_cast<std::size_t>(a), static_cast<std::size_t>(b)) == 0))
            end_[static_cast<std::uint16_t>(record)] = pc::RecordEnd::joined;
    }
}

void OriginShadow::atKeyWait(const editor::Session& s) {
    if (!followed_) return;
    if (lineWidth_ == 0) loadEnds(s);
    lastOpened_ = -1;
    markChangedAsTyped(s.ds.bytes, s.textBase, s.textEnd);
    if (first_.empty()) {  // the image as loaded, each record taken when wanted
        const auto [base, count] = imageBounds(s);
        records_.refreshAsLoaded(base, s.lineWidth, keptAsLoaded(s, base, count));
        first_ = records_.image();
    } else {
        refreshImage(s);
    }
    roomFirst_ = s.textBase;
    roomLast_ = s.scratchBase;
}

void OriginShadow::pasteTyped(const std::string& pasted, PastedInto into, const editor::Session& s,
                              editor::Cursor cursor) {
    if (!followed_ || lineWidth_ == 0) return;
    std::optional<staging::StagedPaste> paste =
        staging::stagePaste(pasted, *staged_.characters, staged_.tabStopsApart(), into.column);
    if (!paste) return;
    const auto goesOn = [this](std::uint16_t record) { return lineGoesOn(record); };
    const std::vector<PastedCell> cells = pastedCells(s, cursor, *paste, into, goesOn);
    if (cells.empty()) return;
    const auto first = static_cast<std::int32_t>(pasted_.size());
    for (staging::PastedPiece& piece : paste->pieces) piece.hidden = true;
    for (const auto [at, piece] : cells) {
        origin_.set(at, pastedOrigin + first + static_cast<std::int32_t>(piece));
        value_[at] = s.ds.bytes[at];
        paste->pieces[piece].hidden = false;
        changedAt(at, at);
    }
    pasted_.insert(pasted_.end(), paste->pieces.begin(), paste->pieces.end());
}

// Each table a block at a time where the block holds nothing to keep (most
// records end their line, most bytes are as the shadow last saw them), and
// the origins a run at a time: the runs are what is kept.
OriginShadow::Kept OriginShadow::keep(const std::uint8_t* segment) const {
    Kept kept{{}, {}, {}, lineEndsMade_, pushedOut_, textBase_, lineWidth_, roomFirst_, roomLast_};
    constexpr std::size_t block = 256;
    static_assert(pc::RecordEnd::lineEnd == pc::RecordEnd{} && segmentSize % block == 0);
    static const pc::RecordEnd lineEnds[block] = {};
    for (std::size_t from = 0; from < segmentSize; from += block) {
        if (std::memcmp(&end_[from], lineEnds, sizeof lineEnds) != 0)
            for (std::size_t at = from; at < from + block; ++at)
                if (end_[at] != pc::RecordEnd::lineEnd)
                    kept.ends.emplace_back(static_cast<std::uint16_t>(at), end_[at]);
        if (std::memcmp(&value_[from], segment + from, block) != 0)
            for (std::size_t at = from; at < from + block; ++at)
                if (value_[at] != segment[at]) kept.values.emplace_back(static_cast<std::uint16_t>(at), value_[at]);
    }
    for (std::size_t at = 0; at < segmentSize;) {
        const std::int32_t origin = origin_[at];
        kept.originRuns.emplace_back(static_cast<std::uint16_t>(at), origin);
        if (origin >= 0) {
            at += origin_.risingFor(at, origin, segmentSize - at);
        } else {
            for (++at; at < segmentSize && origin_[at] == origin;) ++at;
        }
    }
    return kept;
}

void OriginShadow::putBack(const Kept& kept, const std::uint8_t* segment) {
    for (std::size_t run = 0; run < kept.originRuns.size(); ++run) {
        const auto [from, origin] = kept.originRuns[run];
        const std::size_t to = run + 1 < kept.originRuns.size() ? kept.originRuns[run + 1].first : segmentSize;
        if (origin < 0)
            origin_.fill(from, to - from, origin);
        else
            origin_.rising(from, to - from, origin);
    }
    std::copy(segment, segment + segmentSize, value_.begin());
    for (const auto& [at, value] : kept.values) value_[at] = value;
    end_.clear();
    for (const auto& [at, end] : kept.ends) end_[at] = end;
    lineEndsMade_ = kept.lineEndsMade;
    pushedOut_ = kept.pushedOut;
    textBase_ = kept.textBase;
    lineWidth_ = kept.lineWidth;
    lastOpened_ = -1;
    roomFirst_ = kept.roomFirst;
    roomLast_ = kept.roomLast;
    records_.forget();
}

// Compared a large block at a time, then a small one, as most of the text is
// as the shadow left it.
void OriginShadow::markChangedAsTyped(const std::uint8_t* segment, int first, int last) {
    constexpr int largeBlock = 4096, block = 256;
    const auto same = [&](int from, int to) {
        return std::memcmp(segment + from, value_.data() + from, static_cast<std::size_t>(to - from + 1)) == 0;
    };
    for (int from = first; from <= last; from += block) {
        const int to = std::min(from + block - 1, last);
        if ((from - first) % largeBlock == 0 && same(from, std::min(from + largeBlock - 1, last))) {
            from += largeBlock - block;
            continue;
        }
        if (same(from, to)) continue;
        for (int at = from; at <= to; ++at) {
            if (segment[at] == value_[at]) continue;
            origin_.set(at, typedOrigin);
            value_[at] = segment[at];
            changedAt(at, at);
        }
    }
}

// Takes again the records of the image that changed since the last wait.
void OriginShadow::refreshImage(const editor::Session& s) {
    const auto [base, count] = imageBounds(s);
    records_.refresh(base, s.lineWidth, count,
                     [&](int record) { return recordAt(s, static_cast<std::uint16_t>(record)); });
}

bool OriginShadow::imageStands(const editor::Session& s) const {
    if (!followed_) return true;
    const auto [base, count] = imageBounds(s);
    const Image& image = records_.image();
    if (image.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (image[i] != recordAt(s, static_cast<std::uint16_t>(base + static_cast<int>(i) * s.lineWidth))) return false;
    return true;
}

namespace {

// The image of the record at `record` in the session's segment (the live one,
// or a copy kept), each byte's origin told by `origins` (the origin table, or
// runs kept of it), the record ending as `end` says.
template <class Origins>
ImageRecord takeRecord(const editor::Session& s, std::uint16_t record, const Origins& origins, pc::RecordEnd end,
                       const staging::StagedText& staged) {
    ImageRecord r{text::preparedRecord(s, record), {}, {}, RecordKind::line, end};
    r.kind = text::filingOf(r.bytes).kind;
    const std::uint8_t* segment = s.ds.bytes;
    const int width = s.lineWidth;
    // Most records hold no page mark, and filing leaves their bytes as they are.
    const bool asShown = std::memcmp(r.bytes.data(), segment + record, static_cast<std::size_t>(width)) == 0;
    for (int i = 0; i < width; ++i) {
        const auto at = static_cast<std::uint16_t>(record + i);
        const std::int32_t origin = origins[at];
        if (origin < 0) {  // typed, or the blanks that pad a row
            r.pieces.push_back(origin);
            continue;
        }
        // Filing blanks a page mark's text, which still stands for the mark's BEL.
        const bool prepared = !asShown && static_cast<std::uint8_t>(r.bytes[i]) != segment[at];
        if (origin >= pastedOrigin) {
            if (r.pasted.empty()) r.pasted.assign(static_cast<std::size_t>(width), -1);
            if (!prepared) r.pasted[i] = origin - pastedOrigin;
            r.pieces.push_back(typedOrigin);
            continue;
        }
        const auto piece = static_cast<std::int32_t>(staged.pieceOf(static_cast<std::size_t>(origin)));
        if (prepared) {
            r.pieces.push_back(staged.piece(static_cast<std::size_t>(piece)).shown == 0x07 ? piece : typedOrigin);
            continue;
        }
        // The bytes after it that go on from it, a piece each, are taken at once.
        const std::size_t rises = staged.piecesRiseFor(static_cast<std::size_t>(origin));
        const auto limit = static_cast<int>(std::min(static_cast<std::size_t>(width - i), rises));
        int n = 1 + static_cast<int>(origins.risingFor(at + 1u, origin + 1, static_cast<std::size_t>(limit - 1)));
        if (!asShown) {
            const auto* shown = reinterpret_cast<const std::uint8_t*>(r.bytes.data() + i);
            n = static_cast<int>(std::mismatch(shown + 1, shown + n, segment + at + 1).first - shown);
        }
        r.pieces.pushRising(piece, static_cast<std::size_t>(n));
        i += n - 1;
    }
    return r;
}

}  // namespace

ImageRecord OriginShadow::recordAt(const editor::Session& s, std::uint16_t record) const {
    return takeRecord(s, record, origin_, end_[record], staged_);
}

// The image as loaded is taken only when wanted: what its records are taken
// from is kept instead. The segment's text (in pages of their own, so that
// only the text's take memory), the origins as runs, each record's end, and
// the session's values, which take the records from the kept segment (its
// machine and console are never used: a record is taken from bytes alone).
std::shared_ptr<const LoadedRecords> OriginShadow::keptAsLoaded(const editor::Session& s, int base,
                                                                std::size_t count) const {
    const auto width = static_cast<std::size_t>(s.lineWidth), first = static_cast<std::size_t>(base);
    const std::size_t end = first + count * width;
    struct AsLoaded {
        AsLoaded(const editor::Session& s, const OriginTable& origin, std::size_t first, std::size_t end)
            : session(s), origins(origin, first, end) {}
        ZeroedArray<std::uint8_t, OriginTable::size> segment;
        editor::Session session;
        OriginRuns origins;
        std::vector<pc::RecordEnd> ends;
    };
    auto kept = std::make_shared<AsLoaded>(s, origin_, first, end);
    std::memcpy(kept->segment.data() + first, s.ds.bytes + first, end - first);
    kept->session.ds.bytes = kept->segment.data();
    for (std::size_t i = 0; i < count; ++i) kept->ends.push_back(end_[first + i * width]);
    const staging::StagedText& staged = staged_;
    return std::make_shared<const LoadedRecords>(count, [kept, &staged, base](std::size_t i) {
        const auto record = static_cast<std::uint16_t>(base + static_cast<int>(i) * kept->session.lineWidth);
        return takeRecord(kept->session, record, kept->origins, kept->ends[i], staged);
    });
}

}  // namespace origins
