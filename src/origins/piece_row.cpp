#include "origins/piece_row.h"

namespace origins {

// One at a time until the last run rises, then the rest on it at once.
void PieceRow::pushRising(std::int32_t first, std::size_t n) {
    for (; n > 0; --n, ++first) {
        if (!runs_.empty()) {
            const Run& run = runs_.back();
            if (run.step == 1 && first == run.first + (size_ - run.from)) {
                size_ = static_cast<std::uint16_t>(size_ + n);
                return;
            }
        }
        push_back(first);
    }
}

std::int32_t PieceRow::operator[](std::size_t i) const {
    std::size_t low = 0, high = runs_.size();  // the first run that starts after i lies in [low, high]
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (i < runs_[middle].from)
            high = middle;
        else
            low = middle + 1;
    }
    const Run& run = runs_[low - 1];
    return run.first + run.step * static_cast<std::int32_t>(i - run.from);
}

}  // namespace origins
