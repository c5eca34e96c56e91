/*
 * Follows what became of each editor line record since the last refresh, so that refresh takes
 * again only the records that changed. was_ maps each record as it stands now to its slot in
 * image_, or to retake. changed marks records through retakeRecords, moving carries marks and slot
 * indexes along with copied records, and refresh rebuilds the slots and sets was_ back to the
 * identity. changesTaken then clears the marks. Image equality compares slots without taking
 * loaded records that are plainly the same.
 */
#include "origins/image_records.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

namespace origins {

// Slots that are the same loaded record are equal without taking it.
bool Image::operator==(const Image& other) const {
    if (slots_.size() != other.slots_.size()) return false;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& a = slots_[i];
        const Slot& b = other.slots_[i];
        // Two untaken slots of the same LoadedRecords at the same index are one record, so it is
        // not taken just to compare.
        if (!a.record && !b.record && loaded_ == other.loaded_ && a.loaded == b.loaded) continue;
        const Record& ra = recordOf(a);
        const Record& rb = other.recordOf(b);
        // Equal pointers are equal records; only different pointers compare their contents.
        if (ra != rb && *ra != *rb) return false;
    }
    return true;
}

void ImageRecords::grow(std::size_t size) {
    if (size > was_.size()) was_.resize(size, retake);
}

void ImageRecords::retakeRecords(int first, int last) {
    // With base_ 100 and width_ 80, bytes 250..330 give indexes 1 and 2. A first byte before base_
    // counts from record 0, and indexes past was_ are left to refresh, which takes them as new.
    const auto from = static_cast<std::size_t>(indexOf(std::max(first, base_)));
    const auto to = std::min(was_.size(), static_cast<std::size_t>(indexOf(last)) + 1);
    for (std::size_t i = from; i < to; ++i) was_[i] = retake;
    if (from < to) {
        retakeFirst_ = std::min(retakeFirst_, from);
        retakeLast_ = std::max(retakeLast_, to - 1);
    }
}

void ImageRecords::moving(int to, int from, int n, bool forward, const std::function<bool(int)>& clean) {
    if (base_ < 0 || n <= 0) return;
    // A copy that reaches before base_ cannot be followed by index, so the image is dropped and
    // the next refresh takes it whole.
    if (to < base_ || from < base_) {  // the text's start marker moves: take the image whole
        base_ = -1;
        return;
    }
    // Entries added by grow start as retake.
    grow(static_cast<std::size_t>(std::max(indexOf(to), indexOf(from)) + n));
    moved_ = true;
    for (int k = 0; k < n; ++k) {
        // Going backward when to is after from reads each overlapping source before it is
        // overwritten.
        const int i = forward ? k : n - 1 - k;
        const auto source = static_cast<std::size_t>(indexOf(from) + i),
                   target = static_cast<std::size_t>(indexOf(to) + i);
        // A clean record keeps the slot it came from; any other must be taken again.
        was_[target] = clean(from + i * width_) ? was_[source] : retake;
        // What the copy leaves behind is the editor's to write again.
        if (source != target) was_[source] = retake;
    }
}

void ImageRecords::refresh(int base, int width, std::size_t count, const std::function<ImageRecord(int)>& take) {
    // After a move, or a change of base or width, was_ is no longer the identity, so every slot is
    // rebuilt from it.
    const bool whole = moved_ || base != base_ || width != width_;
    if (base != base_ || width != width_) std::fill(was_.begin(), was_.end(), retake);
    base_ = base;
    width_ = width;
    const auto at = [&](std::size_t i) { return base + static_cast<int>(i) * width; };
    const auto taken = [&](std::size_t i) { return Image::Slot{std::make_shared<const ImageRecord>(take(at(i)))}; };
    std::vector<Image::Slot>& records = image_.slots();
    if (whole) {
        grow(count);
        std::vector<Image::Slot> now(count);
        for (std::size_t i = 0; i < count; ++i)
            now[i] = was_[i] == retake ? taken(i) : std::move(records[static_cast<std::size_t>(was_[i])]);
        records = std::move(now);
        was_.resize(count);
        // After the rebuild each record is its own slot again.
        std::iota(was_.begin(), was_.end(), 0);
    } else {
        // Only the records marked since the last refresh, and those the text grew by, are new.
        const std::size_t kept = records.size();
        records.resize(count);
        was_.resize(count, retake);
        const auto retakeAt = [&](std::size_t i) {
            records[i] = taken(i);
            was_[i] = static_cast<int>(i);
        };
        const bool marked = retakeFirst_ <= retakeLast_;
        for (std::size_t i = retakeFirst_; marked && i <= retakeLast_ && i < count; ++i) retakeAt(i);
        // Records past the old count are new; with kept 10, marks 8..12 and count 15, the loop
        // above takes 8..12 and this one takes 13..14.
        for (std::size_t i = marked ? std::max(kept, retakeLast_ + 1) : kept; i < count; ++i) retakeAt(i);
    }
    changesTaken();
}

void ImageRecords::changesTaken() {
    moved_ = false;
    // SIZE_MAX above 0 is the empty range that refresh tests for.
    retakeFirst_ = SIZE_MAX;
    retakeLast_ = 0;
}

void ImageRecords::refreshAsLoaded(int base, int width, std::shared_ptr<const LoadedRecords> loaded) {
    std::vector<Image::Slot> slots(loaded->size());
    // Each slot names its loaded record, and none is taken until it is read.
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i].loaded = i;
    image_ = Image(std::move(slots), std::move(loaded));
    was_.resize(image_.size());
    std::iota(was_.begin(), was_.end(), 0);
    base_ = base;
    width_ = width;
    changesTaken();
}

}  // namespace origins
