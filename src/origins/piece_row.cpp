#include "origins/piece_row.h"

#include <algorithm>

namespace origins {

std::int32_t PieceRow::operator[](std::size_t i) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), i, [](std::size_t at, const Run& run) { return at < run.from; });
    const Run& run = *(after - 1);
    return run.first + run.step * static_cast<std::int32_t>(i - run.from);
}

}  // namespace origins
