#include "origins/rebuild.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

#include "pc/text_bytes.h"
#include "text/text_conversion.h"

namespace origins {

namespace {

using pc::bytes::bell, pc::bytes::blank, pc::bytes::formFeed, pc::bytes::tab;
constexpr std::int32_t none = -2;  // no file byte before: the run of file bytes was broken

struct Item {
    std::int32_t piece;  // typedOrigin when typed or pasted
    std::uint8_t byte;
    std::int32_t pasted = -1;  // the pasted piece it shows, if any
    bool keyed = false;        // typed by the user, where typed() may also be a row's padding
    // Written in the file's form; a blank of it is layout unless it was keyed.
    bool typed() const { return piece == typedOrigin && pasted < 0; }
    bool layoutBlank() const { return byte == blank && typed() && !keyed; }
};

class Rebuilder {
public:
    Rebuilder(std::string_view file, const staging::StagedText& staged, const Image& loaded,
              const std::vector<staging::PastedPiece>& pasted, const std::vector<std::uint32_t>& pushedOut);
    // The text of the image; with `lines`, only as far as it takes to write
    // more than that many lines whole (a start of the text).
    static constexpr std::size_t wholeText = std::numeric_limits<std::size_t>::max();
    std::string run(const Image& image, std::size_t lines = wholeText);
    // The lines of the text run wrote that are the file's lines, whole: one
    // run of the file's bytes wrote each.
    KeptLines keptLines() const;

private:
    std::int32_t pieceCount() const { return static_cast<std::int32_t>(staged_.pieceCount()); }
    bool isLineEnd(std::int32_t p) const { return p >= 0 && p < pieceCount() && staged_.piece(p).lineEnd; }
    bool isTab(std::int32_t p) const { return p >= 0 && p < pieceCount() && file_[staged_.piece(p).begin] == tab; }
    bool isPastedTab(std::int32_t k) const { return k >= 0 && pasted_[static_cast<std::size_t>(k)].bytes == "\t"; }
    // Every piece strictly between a and b was out of sight when the text was loaded (a may be -1, b pieceCount()).
    bool allHidden(std::int32_t a, std::int32_t b) const {
        if (b <= a) return false;
        for (std::int32_t p = a + 1; p < b; ++p)
            if (visible_[static_cast<std::size_t>(p)]) return false;
        return true;
    }
    int lineEndsBetween(std::int32_t a, std::int32_t b) const {
        return static_cast<int>(staged_.lineEndsWithin(static_cast<std::size_t>(a + 1), static_cast<std::size_t>(b)));
    }
    // The first of the ^Z pieces at the file's end (which the editor drops), or pieceCount().
    std::int32_t ctrlZTail() const { return static_cast<std::int32_t>(staged_.ctrlZTail(file_)); }
    // The first line end after piece a, or pieceCount().
    std::int32_t lineEndAfter(std::int32_t a) const {
        std::int32_t q = a + 1;
        while (q < pieceCount() && !staged_.piece(q).lineEnd) ++q;
        return q;
    }
    std::vector<Item> itemsOf(const ImageRecord& r) const;
    std::int32_t firstPiece(const std::vector<Item>& items) const { return items.empty() ? none : items.front().piece; }

    void emitPiece(std::int32_t p) { emitPieces(p, 1); }
    void emitPieces(std::int32_t first, std::int32_t count);
    std::size_t goingOn(const std::vector<Item>& items, std::size_t i) const;
    void emitGap(std::int32_t a, std::int32_t b) {
        for (std::int32_t p = a + 1; p < b; ++p) emitPiece(p);
    }
    void emitUnseenBefore(std::int32_t b);
    void emitTyped(std::uint8_t c) { write(staging::typedForm(c, staged_)); }
    void emitPasted(std::int32_t k);
    bool pastedGapBefore(std::int32_t k) const;
    bool pastedGapAhead(const std::vector<Item>& next) const;
    void write(std::string_view bytes);
    void emitHiddenLineStart(std::int32_t p);
    void emitItems(const std::vector<Item>& items, bool lineStart);
    bool joined(const Image& image, std::size_t r) const;
    bool markGoesOnLine(std::size_t r, std::size_t count, std::int32_t a);
    void joinNext(pc::RecordEnd end, const std::vector<Item>& next);
    struct Gap {
        std::int32_t from, to;  // pieces [from, to)
    };
    std::optional<Gap> blanksOutOfSightBefore(const std::vector<Item>& next) const;
    void emitItem(const std::vector<Item>& items, std::size_t i);
    bool emitTabColumn(const Item& item, int recordColumn);
    void flushTab(bool endsLine = false);
    int column();
    void emitIndent(int to);
    void learnTabStops(const ImageRecord& r);
    void learnLoadedTabs(const ImageRecord& r);
    void keepMarkLineEnd(const std::vector<Item>& mark);
    int lineBreak(std::size_t r, std::size_t count);
    const std::vector<Item>& records(std::size_t r);
    std::size_t linesWritten();
    void finish(std::int32_t a);
    bool endedWithoutLineEnd() const;
    std::int32_t hiddenLastLine() const;

    std::string_view file_;
    const staging::StagedText& staged_;
    const std::vector<staging::PastedPiece>& pasted_;
    std::int32_t prevPasted_ = -1;  // the pasted piece just written, or -1
    std::vector<bool> visible_;     // per piece: shown when the text was loaded
    std::string out_;
    struct FileBytes {
        std::size_t out, file, length;  // out_[out, out + length) holds file_[file, file + length)
    };
    std::vector<FileBytes> fileBytes_;
    std::vector<bool> written_;    // per piece
    std::vector<bool> pushedOut_;  // per piece: a blank of the file a shift pushed off a record's end
    std::vector<int> tabStops_;    // the columns the file's leading tabs reached at the load, in order
    // A tab shown as blanks, held back while its run of blanks goes on: it is
    // written as a tab only where a tab shows as that run, else as the blanks.
    struct TabRun {
        std::int32_t piece = none;  // the file's tab, or
        std::int32_t pasted = -1;   // a pasted one
        int column = 0;             // where the run begins in the saved line, its tabs at their width
        int recordColumn = 0;       // and in its record
        int count = 0;
        std::size_t outAt = 0;  // out_'s size when it began: the run goes on while nothing is written
    };
    bool showsAsTab(const TabRun& run) const;
    std::optional<TabRun> tab_;
    struct LoadedTab {
        std::int32_t piece;
        int column, count;  // where its blanks began in the record it was loaded in, and how many the editor showed
    };
    std::vector<LoadedTab> loadedTabs_;  // in the order of their pieces
    std::size_t columnScanned_ = 0;      // out_ up to here is counted in column_
    int column_ = 0;
    std::int32_t prev_ = -1;  // the file piece just written, -1 at the file's start, or none
    std::int32_t lastWritten_ = -1;
    bool lineStart_ = true;                                  // the next record begins a line
    bool prevInRecord_ = false;                              // prev_ was written from the record being written
    const Image* image_ = nullptr;                           // the image run writes
    std::vector<std::optional<std::vector<Item>>> records_;  // its records' items, as made
    std::size_t endsScanned_ = 0, lineEnds_ = 0;             // out_ up to here holds lineEnds_ line ends
};

Rebuilder::Rebuilder(std::string_view file, const staging::StagedText& staged, const Image& loaded,
                     const std::vector<staging::PastedPiece>& pasted, const std::vector<std::uint32_t>& pushedOut)
    : file_(file),
      staged_(staged),
      pasted_(pasted),
      visible_(staged.pieceCount(), false),
      written_(staged.pieceCount(), false),
      pushedOut_(staged.pieceCount(), false) {
    for (const ImageRecord& r : loaded)
        for (std::int32_t p : r.pieces)
            if (p >= 0) visible_[static_cast<std::size_t>(p)] = true;
    for (const std::uint32_t p : pushedOut)
        if (p < pushedOut_.size()) pushedOut_[p] = true;
    // Where the editor's ruler placed the file's tabs (no stops given), the
    // stops are learnt from those that begin a line, and each tab as the load
    // showed it; a file without a tab has none to learn.
    if (staged.tabWidth > 0 || file.find(static_cast<char>(tab)) == std::string_view::npos) return;
    bool lineStart = true;
    for (const ImageRecord& r : loaded) {
        if (lineStart) learnTabStops(r);
        learnLoadedTabs(r);
        lineStart = r.end == pc::RecordEnd::lineEnd;
    }
    std::sort(tabStops_.begin(), tabStops_.end());
    tabStops_.erase(std::unique(tabStops_.begin(), tabStops_.end()), tabStops_.end());
}

// Where each tab of the file that begins a line (alone or after other tabs) ends.
void Rebuilder::learnTabStops(const ImageRecord& r) {
    std::size_t i = 0;
    for (auto piece = r.pieces.begin(); piece != r.pieces.end();) {
        const std::int32_t p = *piece;
        if (p < 0 || file_[staged_.piece(p).begin] != '\t') return;
        for (; piece != r.pieces.end() && *piece == p; ++piece) ++i;
        tabStops_.push_back(static_cast<int>(i));
    }
}

// Each tab of the file as the editor showed it at the load: a run of blanks,
// which goes on in the next record where the load cut the line within it.
void Rebuilder::learnLoadedTabs(const ImageRecord& r) {
    std::size_t i = 0;
    for (auto piece = r.pieces.begin(); piece != r.pieces.end();) {
        const std::int32_t p = *piece;
        const std::size_t from = i;
        for (; piece != r.pieces.end() && *piece == p; ++piece) ++i;
        if (r.bytes[from] != ' ' || !isTab(p)) continue;
        const auto n = static_cast<int>(i - from);
        if (!loadedTabs_.empty() && loadedTabs_.back().piece == p && from == 0)
            loadedTabs_.back().count += n;
        else
            loadedTabs_.push_back({p, static_cast<int>(from), n});
    }
}

std::vector<Item> Rebuilder::itemsOf(const ImageRecord& r) const {
    // The piece a byte shows is the file's while the byte is the one it was
    // given; the marker text the load put in for a user page mark stands for its BEL.
    auto pieceFor = [&](std::int32_t p, std::uint8_t byte) {
        if (p < 0) return typedOrigin;
        const std::uint8_t shown = staged_.piece(p).shown;
        const bool markBell = shown == bell && p > 0 && file_[staged_.piece(p - 1).begin] == formFeed;
        return shown == byte || markBell ? p : typedOrigin;
    };
    std::vector<Item> items;
    items.reserve(r.bytes.size());
    auto shows = r.pieces.begin();
    for (std::size_t i = 0; i < r.bytes.size(); ++i, ++shows) {
        const auto byte = static_cast<std::uint8_t>(r.bytes[i]);
        std::int32_t p = pieceFor(*shows, byte);
        // A page mark's BEL, written as the mark was filed, is the file's when its form feed was.
        const std::int32_t ff =
            i > 0 && byte == bell && items.back().byte == formFeed ? items.back().piece : typedOrigin;
        if (ff >= 0 && ff + 1 < pieceCount() && staged_.piece(ff + 1).shown == bell) p = ff + 1;
        items.push_back({p, byte, r.pasted.empty() ? -1 : r.pasted[i], *shows == keyedOrigin});
    }
    while (!items.empty() && items.back().layoutBlank()) items.pop_back();
    return items;
}

// A lone CR ending one line and an LF beginning the next line's end would
// read back as one CR LF: the LF's line gets a CR before it.
void Rebuilder::write(std::string_view bytes) {
    flushTab();
    prevPasted_ = -1;
    if (!bytes.empty() && bytes.front() == '\n' && !out_.empty() && out_.back() == '\r') out_ += '\r';
    out_ += bytes;
}

// Pieces that follow one another in the file are its bytes from the first's
// start to the last's end.
void Rebuilder::emitPieces(std::int32_t first, std::int32_t count) {
    const std::uint32_t begin = staged_.piece(first).begin, end = staged_.piece(first + count - 1).end();
    const std::size_t length = end - begin;
    write(file_.substr(begin, length));
    const std::size_t at = out_.size() - length;
    if (!fileBytes_.empty() && fileBytes_.back().out + fileBytes_.back().length == at &&
        fileBytes_.back().file + fileBytes_.back().length == begin)
        fileBytes_.back().length += length;
    else
        fileBytes_.push_back({at, begin, length});
    lastWritten_ = std::max(lastWritten_, first + count - 1);
    for (std::int32_t p = first; p < first + count; ++p) written_[static_cast<std::size_t>(p)] = true;
}

// How many items from i on go on from the piece written last, a piece each,
// none typed, pasted or a line end: emitItem would write each as it stands.
std::size_t Rebuilder::goingOn(const std::vector<Item>& items, std::size_t i) const {
    std::size_t n = 0;
    for (std::int32_t p = prev_; i + n < items.size(); ++n, ++p) {
        const Item& item = items[i + n];
        if (p < -1 || item.piece != p + 1 || item.pasted >= 0) break;
        if (item.piece < pieceCount()) {  // a line end or a tab is not written as it stands
            const staging::Piece piece = staged_.piece(static_cast<std::size_t>(item.piece));
            if (piece.lineEnd || file_[piece.begin] == tab) break;
        }
    }
    return n;
}

// The pieces that begin p's line before p, when nobody saw them and they are
// not written yet: a form feed or a byte-order mark starting the line.
void Rebuilder::emitHiddenLineStart(std::int32_t p) {
    std::int32_t start = p;
    while (start > 0 && !staged_.piece(start - 1).lineEnd) --start;
    if (start == p || (prev_ != none && prev_ >= start - 1)) return;  // the run before goes on into it
    if (written_[static_cast<std::size_t>(start)] || !allHidden(start - 1, p)) return;
    emitGap(start - 1, p);
    prev_ = p - 1;
}

// The file's pieces between the piece just written and b, when nobody saw
// them. Where the two stand side by side in one record, the blank a row
// ended before in the ready start (which only its row's end showed) is not
// among them: the record ends no row there, and the key that joined the
// rows showed what it kept of that blank.
void Rebuilder::emitUnseenBefore(std::int32_t b) {
    if (prev_ == none || !allHidden(prev_, b)) return;
    for (std::int32_t p = prev_ + 1; p < b; ++p)
        if (!prevInRecord_ || staged_.piece(static_cast<std::size_t>(p)).shown != staging::rowBreak) emitPiece(p);
}

// A file byte continues the run before it with the file bytes nobody saw in
// between; a line end inside a record counts only where the run goes on.
void Rebuilder::emitItem(const std::vector<Item>& items, std::size_t i) {
    const std::int32_t p = items[i].piece;
    if (emitTabColumn(items[i], static_cast<int>(i))) return;
    if (items[i].pasted >= 0) {
        emitPasted(items[i].pasted);
        prev_ = none;
        return;
    }
    if (p == typedOrigin) {
        emitTyped(items[i].byte);
        prev_ = none;
        return;
    }
    // An empty line standing for its line end, copied, is a line again.
    if (p == prev_ && (i > 0 || !isLineEnd(p))) return;
    if (isLineEnd(p) && i + 1 < items.size() && !(items[i + 1].piece > p && allHidden(p, items[i + 1].piece))) {
        emitTyped(blank);
        prev_ = none;
        return;
    }
    emitUnseenBefore(p);
    emitPiece(p);
    prev_ = p;
}

// A blank that shows a tab goes on with the run of the tab's blanks just
// before it, or begins a run of its own (after the file bytes nobody saw
// before it, or the pasted pieces). False for any other item.
bool Rebuilder::emitTabColumn(const Item& item, int recordColumn) {
    const bool pasted = item.pasted >= 0;
    if (pasted ? !isPastedTab(item.pasted) : (item.piece == typedOrigin || !isTab(item.piece))) return false;
    if (tab_ && tab_->outAt == out_.size() && (pasted ? tab_->pasted == item.pasted : tab_->piece == item.piece)) {
        ++tab_->count;
        return true;
    }
    if (pasted && pastedGapBefore(item.pasted))
        for (std::int32_t q = prevPasted_ + 1; q < item.pasted; ++q) write(pasted_[static_cast<std::size_t>(q)].bytes);
    if (!pasted) emitUnseenBefore(item.piece);
    flushTab();
    tab_ = TabRun{pasted ? none : item.piece, item.pasted, column(), recordColumn, 1, out_.size()};
    if (pasted) {
        prev_ = none;
    } else {
        prev_ = item.piece;
        written_[static_cast<std::size_t>(item.piece)] = true;
    }
    return true;
}

// The run of a tab's blanks ends: the tab, or the blanks the editor showed for
// it; what is left of a tab at a line's end shows nothing and is no text.
void Rebuilder::flushTab(bool endsLine) {
    if (!tab_) return;
    const TabRun run = *tab_;
    tab_.reset();
    if (!showsAsTab(run)) {
        if (!endsLine) write(std::string(static_cast<std::size_t>(run.count), ' '));
    } else if (run.pasted >= 0) {
        write("\t");
    } else {
        emitPiece(run.piece);
    }
    if (run.pasted >= 0) prevPasted_ = run.pasted;
}

// A tab shows as the run where it reaches the next stop from where the run
// begins (as it would when the file is loaded again), or where the editor's
// ruler placed it (no stops given to the editor): where the load showed it,
// as many blanks wide.
bool Rebuilder::showsAsTab(const TabRun& run) const {
    const int width = staged_.tabStopsApart();
    const bool stopsGiven = run.pasted >= 0 || staged_.tabWidth > 0;
    if (stopsGiven) return run.column + run.count == (run.column / width + 1) * width;
    const auto loaded = std::lower_bound(loadedTabs_.begin(), loadedTabs_.end(), run.piece,
                                         [](const LoadedTab& t, std::int32_t p) { return t.piece < p; });
    return loaded != loadedTabs_.end() && loaded->piece == run.piece && loaded->column == run.recordColumn &&
           loaded->count == run.count;
}

// The column of the saved line the next byte goes in: a tab reaches the next
// stop, a character of several bytes takes one column, and a page mark's form
// feed (with the BEL after it) begins the columns again, as the load counts
// them: the mark shows on a row of its own.
int Rebuilder::column() {
    const int width = staged_.tabStopsApart();
    const bool utf8 = staged_.charset() == staging::Charset::utf8;
    for (; columnScanned_ < out_.size(); ++columnScanned_) {
        const auto c = static_cast<unsigned char>(out_[columnScanned_]);
        const bool markBell = c == bell && columnScanned_ > 0 && out_[columnScanned_ - 1] == '\f';
        if (c == '\n' || c == '\r' || c == formFeed || markBell)
            column_ = 0;
        else if (c == tab)
            column_ = (column_ / width + 1) * width;
        else if (!utf8 || (c & 0xC0) != 0x80)
            ++column_;
    }
    return column_;
}

// A pasted piece, written as pasted once however many bytes show it, after
// the pieces of the same paste just before it that nobody saw (blanks word
// wrap took), when the one before those was written last.
void Rebuilder::emitPasted(std::int32_t k) {
    if (k == prevPasted_) return;
    const std::int32_t from = pastedGapBefore(k) ? prevPasted_ + 1 : k;
    std::string bytes;
    for (std::int32_t q = from; q <= k; ++q) bytes += pasted_[static_cast<std::size_t>(q)].bytes;
    write(bytes);
    prevPasted_ = k;
}

bool Rebuilder::pastedGapBefore(std::int32_t k) const {
    if (prevPasted_ < 0 || k <= prevPasted_ + 1) return false;
    for (std::int32_t q = prevPasted_ + 1; q < k; ++q)
        if (!pasted_[static_cast<std::size_t>(q)].hidden) return false;
    return true;
}

// Whether the next record begins with pasted pieces that bring the blank between it and the last.
bool Rebuilder::pastedGapAhead(const std::vector<Item>& next) const {
    for (const Item& item : next) {
        if (item.pasted >= 0) return pastedGapBefore(item.pasted);
        if (!(item.piece < 0 && item.byte == blank)) return false;
    }
    return false;
}

// Typed blanks 0..to at the start of a line: a tab for each stop up to the
// last within them, then blanks. The stops are those the file's tabs were
// given at, or, where the editor's ruler placed them, those the tabs
// beginning the file's lines reached at the load (every eight columns where
// no line began with one).
void Rebuilder::emitIndent(int to) {
    int col = 0;
    for (;;) {
        const auto next = std::upper_bound(tabStops_.begin(), tabStops_.end(), col);
        const int width = staged_.tabStopsApart();
        const int stop = tabStops_.empty() ? (col / width + 1) * width : next == tabStops_.end() ? to + 1 : *next;
        if (stop > to) break;
        write("\t");
        col = stop;
    }
    for (; col < to; ++col) emitTyped(blank);
}

void Rebuilder::emitItems(const std::vector<Item>& items, bool lineStart) {
    std::size_t i = 0;
    // A record that continues a line begins with layout: the columns left of
    // the margin word wrap opened it with.
    if (!lineStart)
        while (i < items.size() && items[i].layoutBlank()) ++i;
    if (lineStart && staged_.tabIndented) {
        // An empty line of the file shows its line end as its first blank:
        // text typed on it further right is indented like a typed line.
        const auto layout = [&](std::size_t at) {
            return items[at].typed() || (at == 0 && items.size() > 1 && isLineEnd(items[at].piece));
        };
        while (i < items.size() && layout(i) && items[i].byte == blank) ++i;
        if (i > 0) {
            emitIndent(static_cast<int>(i));
            prev_ = none;
        }
    }
    if (lineStart && i < items.size() && items[i].piece >= 0) emitHiddenLineStart(items[i].piece);
    prevInRecord_ = false;
    while (i < items.size()) {
        if (const std::size_t n = goingOn(items, i); n > 0) {
            emitPieces(items[i].piece, static_cast<std::int32_t>(n));
            i += n;
            prev_ = items[i - 1].piece;
        } else {
            emitItem(items, i++);
        }
        prevInRecord_ = true;
    }
}

// A page mark the file had on a line of its own keeps that line's end, also
// where typed text follows it; on a last line without one, the rest of the
// line nobody saw (form feeds the load dropped).
void Rebuilder::keepMarkLineEnd(const std::vector<Item>& mark) {
    const std::int32_t a = mark.empty() ? none : mark.back().piece;
    if (a < 0 || a != prev_) return;
    const std::int32_t q = lineEndAfter(a);
    const std::int32_t end = q < pieceCount() ? q + 1 : ctrlZTail();
    if (!allHidden(a, end)) return;
    emitGap(a, end);
    prev_ = end - 1;
}

// Writes what ends record r: nothing when the record gave its own line end or
// continues a long line, the file's bytes when the next text follows in the
// file, else the hidden rest of its line and the file's line end. Returns how
// many empty records that covered.
int Rebuilder::lineBreak(std::size_t r, std::size_t count) {
    const Image& image = *image_;
    const std::int32_t a = records(r).empty() ? none : records(r).back().piece;
    lineStart_ = true;
    if (joined(image, r)) {
        joinNext(image[r].end, records(r + 1));
        return 0;
    }
    if (isLineEnd(a) && a == prev_) return 0;
    if (markGoesOnLine(r, count, a)) {
        lineStart_ = false;
        return 0;
    }
    flushTab(true);
    std::size_t next = r + 1;
    while (next < count && records(next).empty() && image[next].kind == RecordKind::line &&
           image[next].end == pc::RecordEnd::lineEnd)
        ++next;
    const int empties = static_cast<int>(next - r - 1);
    const std::int32_t b = next < count ? firstPiece(records(next)) : pieceCount();
    if (a >= 0 && a == prev_) {
        if (allHidden(a, b) && (lineEndsBetween(a, b) == empties + 1 || b == pieceCount())) {
            // Past the file's last line: its hidden rest up to the ^Z the file
            // ends with (which stay last), then a line end for each empty line
            // the keys made, but for the last where the file's last line had none.
            const std::int32_t end = b == pieceCount() ? ctrlZTail() : b;
            emitGap(a, end);
            prev_ = none;
            if (b == pieceCount())
                for (int k = lineEndsBetween(a, end); k < empties + !endedWithoutLineEnd(); ++k)
                    write(staging::lineEndOf(staged_));
            return empties;
        }
        // The rest of the record's line nobody saw: through its line end, or
        // to the file's end on a last line that had none (a form feed the load dropped).
        const std::int32_t q = lineEndAfter(a);
        const bool ownLineEnd = q < pieceCount();
        const std::int32_t end = ownLineEnd ? q + 1 : ctrlZTail();
        if (allHidden(a, end)) {
            emitGap(a, end);
            prev_ = none;
            if (ownLineEnd) return 0;
        }
    }
    prev_ = none;
    if (r + 1 == count)
        finish(a);
    else
        write(staging::lineEndOf(staged_));
    return 0;
}

// Whether the next record is a page mark the load cut from the middle of
// record r's line: the mark follows a in the file with no line end between.
bool Rebuilder::markGoesOnLine(std::size_t r, std::size_t count, std::int32_t a) {
    if (a < 0 || a != prev_ || r + 1 == count || (*image_)[r + 1].kind == RecordKind::line) return false;
    const std::int32_t mark = firstPiece(records(r + 1));
    return mark > a && lineEndsBetween(a, mark) == 0 && allHidden(a, mark);
}

// Whether record r's line goes on in the next record.
bool Rebuilder::joined(const Image& image, std::size_t r) const {
    return image[r].end != pc::RecordEnd::lineEnd && r + 1 < image.size() && image[r + 1].kind == RecordKind::line;
}

// Where a line goes on in the next record: no line end, and one blank between
// the two texts where word wrap broke the line at a blank (a blank the line
// already ends with serves). Where the file's own blanks between the two
// texts were pushed off the record (or never shown), they are written instead.
void Rebuilder::joinNext(pc::RecordEnd end, const std::vector<Item>& next) {
    lineStart_ = false;
    // The file's blanks between the rows, out of sight (pushed off the row's
    // end by a character typed before them), wherever the rows join.
    if (const std::optional<Gap> gap = blanksOutOfSightBefore(next)) {
        emitGap(gap->from - 1, gap->to);
        prev_ = gap->to - 1;
        return;
    }
    if (end != pc::RecordEnd::joinedByBlank) return;
    const char last = tab_ ? '\t' : out_.empty() ? '\n' : out_.back();
    if (last != ' ' && last != '\t' && last != '\n' && last != '\r' && !pastedGapAhead(next)) {
        emitTyped(blank);
        prev_ = none;
    }
}

// The file's pieces between the text just written and the next record's
// first file piece, when each is a blank pushed off a record or never shown:
// from the piece just written on, or after typed text from the pushed-off
// blanks not written yet that stand just before the next text. Nothing otherwise.
std::optional<Rebuilder::Gap> Rebuilder::blanksOutOfSightBefore(const std::vector<Item>& next) const {
    const auto text = std::find_if(next.begin(), next.end(), [](const Item& item) { return !item.layoutBlank(); });
    if (text == next.end() || text->piece < 0) return std::nullopt;
    const auto pushedOffUnwritten = [this](std::int32_t p) {
        return pushedOut_[static_cast<std::size_t>(p)] && !written_[static_cast<std::size_t>(p)];
    };
    std::int32_t from = prev_ + 1;
    if (prev_ < 0)
        for (from = text->piece; from > 0 && pushedOffUnwritten(from - 1);) --from;
    if (from >= text->piece) return std::nullopt;
    for (std::int32_t p = from; p < text->piece; ++p) {
        const bool outOfSight = pushedOut_[static_cast<std::size_t>(p)] || allHidden(p - 1, p + 1);
        if (!outOfSight || staged_.piece(static_cast<std::size_t>(p)).shown != blank || isLineEnd(p))
            return std::nullopt;
    }
    return Gap{from, text->piece};
}

// The last line: a file that had no line end at its end still has none.
void Rebuilder::finish(std::int32_t a) {
    if (!(endedWithoutLineEnd() && a != none) || hiddenLastLine() != none) write(staging::lineEndOf(staged_));
}

bool Rebuilder::endedWithoutLineEnd() const {
    const std::int32_t last = ctrlZTail() - 1;
    return last >= 0 && !staged_.piece(last).lineEnd;
}

// The first piece of the file's last line when nobody saw any of it (form
// feeds without a line end, which the load drops), else none.
std::int32_t Rebuilder::hiddenLastLine() const {
    const std::int32_t tail = ctrlZTail();
    std::int32_t start = tail;
    while (start > 0 && !staged_.piece(start - 1).lineEnd) --start;
    return start > 0 && start < tail && allHidden(start - 1, tail) ? start : none;
}

// Record r's items, made when first wanted: a run that stops early makes
// only those of the records it reached.
const std::vector<Item>& Rebuilder::records(std::size_t r) {
    if (!records_[r]) {
        std::vector<Item> items = itemsOf((*image_)[r]);
        // The blank that stood for the line's end when it was loaded ends it no more.
        if (joined(*image_, r))
            while (!items.empty() &&
                   (items.back().layoutBlank() || (items.back().byte == blank && isLineEnd(items.back().piece))))
                items.pop_back();
        records_[r] = std::move(items);
    }
    return *records_[r];
}

// How many line ends the text written so far holds for certain: a CR at its
// end may yet be the first of a CR LF.
std::size_t Rebuilder::linesWritten() {
    for (; endsScanned_ + 1 < out_.size(); ++endsScanned_) {
        const char c = out_[endsScanned_];
        lineEnds_ += c == '\n' || (c == '\r' && out_[endsScanned_ + 1] != '\n');
    }
    return lineEnds_;
}

std::string Rebuilder::run(const Image& image, std::size_t lines) {
    image_ = &image;
    records_.assign(image.size(), std::nullopt);
    // The editor shows an empty text as one empty line: it is one where the
    // file's last line had a line end, and no text where it had none.
    const bool emptyText = image.size() == 1 && records(0).empty() && image[0].kind == RecordKind::line &&
                           (endedWithoutLineEnd() || lineEndsBetween(-1, pieceCount()) == 0);
    const std::size_t count = emptyText ? 0 : image.size();
    if (staged_.byteOrderMark) {
        emitPiece(0);
        prev_ = 0;
        columnScanned_ = out_.size();
    }
    for (std::size_t r = 0; r < count; ++r) {
        emitItems(records(r), lineStart_);
        if (image[r].kind != RecordKind::line) {
            flushTab();
            keepMarkLineEnd(records(r));
            lineStart_ = true;
            continue;
        }
        r += static_cast<std::size_t>(lineBreak(r, count));
        if (lines != wholeText && linesWritten() > lines) return out_;
    }
    flushTab();
    // A hidden last line stays the last, after the line end the text ends with.
    const std::int32_t tail = ctrlZTail();
    if (const std::int32_t start = hiddenLastLine(); start != none && !written_[static_cast<std::size_t>(start)] &&
                                                     (out_.empty() || out_.back() == '\n' || out_.back() == '\r'))
        emitGap(start - 1, tail);
    // ^Z at the file's end stays.
    if (lastWritten_ < tail)
        for (std::int32_t p = tail; p < pieceCount(); ++p) emitPiece(p);
    return out_;
}

KeptLines Rebuilder::keptLines() const {
    const std::vector<std::size_t> lines = lineStarts(out_), fileLines = lineStarts(file_);
    KeptLines kept;
    auto bytes = fileBytes_.begin();
    for (std::size_t line = 0; line + 1 < lines.size(); ++line) {
        const std::size_t begin = lines[line], end = lines[line + 1];
        while (bytes != fileBytes_.end() && bytes->out + bytes->length <= begin) ++bytes;
        if (bytes == fileBytes_.end()) break;
        if (bytes->out > begin || bytes->out + bytes->length < end) continue;
        const std::size_t from = bytes->file + (begin - bytes->out);
        const auto fileLine = std::lower_bound(fileLines.begin(), fileLines.end(), from);
        if (fileLine + 1 < fileLines.end() && *fileLine == from && fileLine[1] - from == end - begin)
            kept.add(line, static_cast<std::size_t>(fileLine - fileLines.begin()));
    }
    return kept;
}

}  // namespace

std::string filedForm(const Image& image) {
    std::string filed;
    for (const ImageRecord& r : image) filed += text::filedRecord(r.bytes);
    return filed;
}

std::optional<SavedText> rebuildFile(std::string_view fileBytes, const staging::StagedText& staged, const Image& loaded,
                                     const Image& last, const std::string& filed,
                                     const std::vector<staging::PastedPiece>& pasted,
                                     const std::vector<std::uint32_t>& pushedOut) {
    if (filedForm(last) != filed) return std::nullopt;
    // Nothing edited: the file as it was, also where the editor's load changed
    // what it shows (a page mark cut by a narrow window).
    if (last == loaded) return SavedText{std::string(fileBytes), KeptLines::all(lineCount(fileBytes))};
    Rebuilder rebuilder(fileBytes, staged, loaded, pasted, pushedOut);
    std::string bytes = rebuilder.run(last);
    return SavedText{std::move(bytes), rebuilder.keptLines()};
}

std::vector<std::string> savedLines(std::string_view fileBytes, const staging::StagedText& staged,
                                    const OriginShadow& shadow, std::size_t first, std::size_t count) {
    std::string text;
    const std::size_t wanted = first + count;  // one line more: the last wanted one's line end is whole
    if (!shadow.followed())
        text = staging::fileForm(filedForm(shadow.lastImage()), staged);
    else if (shadow.lastImage() == shadow.loadedImage())
        text = std::string(fileBytes);
    else
        text = Rebuilder(fileBytes, staged, shadow.loadedImage(), shadow.pastedPieces(), shadow.pushedOutPieces())
                   .run(shadow.lastImage(), wanted);
    const std::vector<std::size_t> starts = lineStarts(text);
    std::vector<std::string> lines;
    for (std::size_t line = first; line < starts.size() && line < wanted; ++line)
        lines.emplace_back(lineAt(text, starts, line));
    return lines;
}

SavedText savedText(std::string_view fileBytes, const staging::StagedText& staged, const OriginShadow& shadow,
                    const std::string& filed) {
    std::optional<SavedText> rebuilt;
    if (shadow.followed())
        rebuilt = rebuildFile(fileBytes, staged, shadow.loadedImage(), shadow.lastImage(), filed, shadow.pastedPieces(),
                              shadow.pushedOutPieces());
    return rebuilt ? std::move(*rebuilt) : SavedText{staging::fileForm(filed, staged), {}};
}

}  // namespace origins
