#pragma once
// The image of the editor's line records as the origin shadow took it at the
// last key wait, and what has become of each record since. Changes mark the
// records they reach; records the editor moves whole are followed to where
// they went, so a key that opens or removes a row retakes only the records
// it changed, not every record after them. Until the next wait the image
// stays as it was: the filing after the last key moves records too.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "origins/origin_values.h"
#include "origins/piece_row.h"
#include "pc/data_watch.h"
#include "text/text_conversion.h"

namespace origins {

using text::RecordKind;

// One line record of the image as filing leaves it (page marks prepared): its
// bytes, for each the piece of the file it stands for, or typedOrigin, and
// whether the file has a line end after it.
struct ImageRecord {
    std::string bytes;
    PieceRow pieces;
    std::vector<std::int32_t> pasted;  // for each byte a pasted piece or -1; empty when the record holds none
    RecordKind kind = RecordKind::line;
    pc::RecordEnd end = pc::RecordEnd::lineEnd;
    bool operator==(const ImageRecord&) const = default;
};

// The records of the image at the first key wait, each taken the first time
// it is wanted: by take(i), from what the shadow kept of that wait. Most
// records of a session are never edited, and many sessions never file.
class LoadedRecords {
public:
    using Record = std::shared_ptr<const ImageRecord>;
    LoadedRecords(std::size_t count, std::function<ImageRecord(std::size_t)> take)
        : take_(std::move(take)), taken_(count) {}
    std::size_t size() const { return taken_.size(); }
    const Record& operator[](std::size_t i) const {
        if (!taken_[i]) taken_[i] = std::make_shared<const ImageRecord>(take_(i));
        return taken_[i];
    }

private:
    std::function<ImageRecord(std::size_t)> take_;
    mutable std::vector<Record> taken_;
};

// The records of an image, each shared: a copy of an image (the one loaded,
// the one last saved) costs a pointer per record, and a record that moves
// moves as a pointer. Records never change once taken. A record the keys
// never changed is the loaded record it still is, taken only when wanted.
class Image {
public:
    using Record = LoadedRecords::Record;
    struct Slot {
        Record record;           // the record taken, or none:
        std::size_t loaded = 0;  // the loaded record it still is
    };
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ImageRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const ImageRecord*;
        using reference = const ImageRecord&;
        const_iterator() = default;
        const_iterator(const Image& image, std::size_t at) : image_(&image), at_(at) {}
        const ImageRecord& operator*() const { return (*image_)[at_]; }
        const ImageRecord* operator->() const { return &(*image_)[at_]; }
        const_iterator& operator++() { return ++at_, *this; }
        const_iterator operator++(int) { return {*image_, at_++}; }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const Image* image_ = nullptr;
        std::size_t at_ = 0;
    };

    Image() = default;
    explicit Image(std::vector<Slot> slots, std::shared_ptr<const LoadedRecords> loaded = nullptr)
        : slots_(std::move(slots)), loaded_(std::move(loaded)) {}
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    const ImageRecord& operator[](std::size_t i) const { return *recordOf(slots_[i]); }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, slots_.size()}; }
    std::vector<Slot>& slots() { return slots_; }
    bool operator==(const Image& other) const;

private:
    const Record& recordOf(const Slot& slot) const { return slot.record ? slot.record : (*loaded_)[slot.loaded]; }

    std::vector<Slot> slots_;
    std::shared_ptr<const LoadedRecords> loaded_;
};

class ImageRecords {
public:
    // Forgets every record: the next refresh takes the image whole.
    void forget() { base_ = -1; }
    // Whether an image was taken (since the last forget): else no change is followed.
    bool taken() const { return base_ >= 0; }
    // The records that the bytes first..last (data segment offsets) reach are to be taken again.
    [[gnu::always_inline]] void changed(int first, int last) {
        if (taken() && last >= base_ && first <= last) retakeRecords(first, last);
    }
    // Records [from, from + n) are being copied whole to [to, to + n) (offsets
    // of their first bytes), in the order that reads each before it is
    // overwritten (forward: the first record first); clean(offset) says
    // whether the record there holds only what its image was taken from.
    void moving(int to, int from, int n, bool forward, const std::function<bool(int)>& clean);
    // The image now: `count` records of `width` bytes from `base` on, those
    // that did not move unchanged taken again by take(offset).
    void refresh(int base, int width, std::size_t count, const std::function<ImageRecord(int)>& take);
    // The image as loaded, its records kept by `loaded` (`width` bytes each from
    // `base` on), to be taken when wanted: the first refresh.
    void refreshAsLoaded(int base, int width, std::shared_ptr<const LoadedRecords> loaded);
    // The image at the last refresh.
    const Image& image() const { return image_; }

private:
    static constexpr int retake = -1;
    int indexOf(int offset) const { return (offset - base_) / width_; }
    void grow(std::size_t size);
    void retakeRecords(int first, int last);
    // The image stands as the session does: no record moved or marked since.
    void changesTaken();

    Image image_;
    // Per record as it stands now: the record of image_ it still is, or retake.
    std::vector<int> was_;
    bool moved_ = false;  // some record is not where it was at the last refresh
    // The records marked to retake since the last refresh, when none moved: first > last when none.
    std::size_t retakeFirst_ = SIZE_MAX, retakeLast_ = 0;
    int base_ = -1, width_ = 0;  // base_ -1: nothing taken yet
};

}  // namespace origins
