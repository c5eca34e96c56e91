#pragma once
// Where every byte of the editor's line image came from. The shadow learns of
// the text the editor loads, of every copy it makes and of every byte it
// writes, typed ones included (as the emulated PC's data watch); at every key
// wait it marks the bytes whose value changed otherwise as typed too, and
// keeps the image as it stands, so that after F9 the host knows, for each byte
// the editor filed, the file bytes it stands for.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "origins/image_records.h"
#include "origins/origin_table.h"
#include "origins/pasted_cells.h"
#include "origins/zeroed_array.h"
#include "pc/data_watch.h"
#include "staging/staged_paste.h"
#include "staging/text_form.h"
#include "text/text_conversion.h"

namespace origins {

class OriginShadow : public pc::DataWatch {
public:
    explicit OriginShadow(const staging::StagedText& staged);

    void loaded(const std::uint8_t* segment, std::uint16_t first, std::uint16_t count) override;
    void copying(const std::uint8_t* segment, std::uint16_t to, std::uint16_t from, std::uint16_t count) override;
    void copyingCharacters(const std::uint8_t* segment, std::uint16_t to, std::uint16_t from,
                           std::uint16_t count) override;
    void cleared(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count) override;
    void typed(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count) override;
    void pushingOut(const std::uint8_t* segment, std::uint16_t at) override;
    void standFor(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count, std::uint16_t source) override;
    void opened(std::uint16_t record, pc::RecordEnd before) override;
    void ends(std::uint16_t record, pc::RecordEnd end) override;
    void removing(std::uint16_t first, std::uint16_t last) override;
    // From now on a row that word wrap opens, or a reformat ends, at a blank
    // ends the line there (hard line ends, as in a commit message) rather
    // than going on in the next row.
    void endLinesAtWraps() { wrapsEndLines_ = true; }
    // At each of the editor's key waits: the image is brought up to date.
    void atKeyWait(const editor::Session& s);
    // A paste's keys were all typed: the bytes that show it stand for what was
    // pasted from now on. At the key loop's wait after the paste, the cursor where its keys left it.
    void pasteTyped(const std::string& pasted, PastedInto into, const editor::Session& s, editor::Cursor cursor);
    // Every piece pasted in this session, in the order pasted.
    const std::vector<staging::PastedPiece>& pastedPieces() const { return pasted_; }
    // The file's blanks a shift pushed off a record's end: no key took them
    // out of their line, though the editor shows them no more.
    const std::vector<std::uint32_t>& pushedOutPieces() const { return pushedOut_; }

    // Whether the loaded text was the staged one, so that origins mean what they say.
    bool followed() const { return followed_ && !records_.image().empty(); }
    // The origins as they stand at a key wait, kept to be put back when the
    // editor runs again from that wait, its data segment put back as it was.
    struct Kept {
        std::vector<std::pair<std::uint16_t, std::int32_t>> originRuns;  // from an offset on, origins rising by one
        std::vector<std::pair<std::uint16_t, std::uint8_t>> values;      // where value_ is not the segment's byte
        std::vector<std::pair<std::uint16_t, pc::RecordEnd>> ends;       // records that do not end their line
        int lineEndsMade = 0;
        std::vector<std::uint32_t> pushedOut;
        int textBase = 0, lineWidth = 0;  // as learnt at the load, so that the ends are not learnt again
        std::uint16_t roomFirst = 0, roomLast = 0xFFFF;
    };
    Kept keep(const std::uint8_t* segment) const;
    // The image is taken whole at the next key wait.
    void putBack(const Kept& kept, const std::uint8_t* segment);
    // Takes the image as loaded and the pastes of another shadow of the same
    // text, for a run that goes on where that one's session stands (its
    // origins put back from what it kept there).
    void followOn(const OriginShadow& other) {
        first_ = other.first_;
        pasted_ = other.pasted_;
    }

    // Whether the line of the record at this offset goes on in the next record.
    bool lineGoesOn(std::uint16_t record) const { return lineWidth_ > 0 && end_[record] != pc::RecordEnd::lineEnd; }
    // How many line ends the keys made since the load (records opened after a line end).
    int lineEndsMade() const { return lineEndsMade_; }
    // The image at the first key wait (as loaded) and at the last.
    const Image& loadedImage() const { return first_; }
    const Image& lastImage() const { return records_.image(); }
    // Whether the image kept is the one the session shows, record for record
    // (a check for the tests: it takes every record again).
    bool imageStands(const editor::Session& s) const;

private:
    std::int32_t originAt(const std::uint8_t* segment, std::uint16_t at) const;
    void touched(std::uint16_t at, std::uint16_t count);
    void carryOrigins(const std::uint8_t* segment, std::uint16_t to, std::uint16_t from, std::uint16_t count);
    void setOrigin(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count, std::int32_t origin);
    void markChangedAsTyped(const std::uint8_t* segment, int first, int last);
    void changedAt(int first, int last);
    void refreshImage(const editor::Session& s);
    void loadEnds(const editor::Session& s);
    bool carriesRecordEnds(std::uint16_t to, std::uint16_t from, std::uint16_t count) const;
    bool movesRecords(std::uint16_t to, std::uint16_t from) const;
    void changedRecords(std::uint16_t first, std::uint16_t last);
    ImageRecord recordAt(const editor::Session& s, std::uint16_t record) const;
    std::shared_ptr<const LoadedRecords> keptAsLoaded(const editor::Session& s, int base, std::size_t count) const;

    const staging::StagedText& staged_;
    OriginTable origin_;
    ZeroedArray<std::uint8_t, OriginTable::size> value_;  // the value the byte had when its origin was last set
    bool followed_ = false;
    // What follows each record (by its first byte's offset), carried with the
    // records the editor moves and copies; learnt from the loaded text at the
    // first key wait after a load, when the text's place and width are known.
    ZeroedArray<pc::RecordEnd, OriginTable::size> end_;
    int textBase_ = 0, lineWidth_ = 0;  // 0: not known yet
    int lastOpened_ = -1;               // the record opened during this key, if any
    bool wrapsEndLines_ = false;
    int lineEndsMade_ = 0;
    // The text's room at the last key wait: changes outside it do not reach the image.
    std::uint16_t roomFirst_ = 0, roomLast_ = 0xFFFF;
    ImageRecords records_;                      // the image at the last key wait
    Image first_;                               // and at the first
    std::vector<staging::PastedPiece> pasted_;  // never taken back: an undone paste's pieces are no byte's origin
    std::vector<std::uint32_t> pushedOut_;
};

}  // namespace origins
