#include "app/whole_line_keys.h"

#include <algorithm>

#include "console/key_words.h"

namespace app {

namespace {

namespace k = console::keys;

// The keys that add or bring lines below the cursor's line (Enter only where it adds one).
bool addsBelow(std::uint16_t key, const editor::Session& s) {
    static constexpr std::uint16_t keys[] = {k::f2, k::alt('i'), k::alt('p'), k::alt('c'), k::alt('m')};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys) || (key == k::enter && s.enterMode);
}

// How many rows of the cursor's line lie above and below the cursor's row.
struct RowsAround {
    int above = 0, below = 0;
};

RowsAround rowsAround(const editor::Session& s, const origins::OriginShadow& shadow) {
    const int width = s.lineWidth, first = s.textBase + width, endRecord = s.textEnd - s.lineLast;
    const auto goesOn = [&](int record) {
        return record >= first && record + width < endRecord && shadow.lineGoesOn(static_cast<std::uint16_t>(record));
    };
    RowsAround rows;
    for (int record = s.lineStart - width; goesOn(record); record -= width) ++rows.above;
    for (int record = s.lineStart; goesOn(record); record += width) ++rows.below;
    return rows;
}

}  // namespace

std::vector<std::uint16_t> wholeLineKeys(std::uint16_t key, const editor::Session& s,
                                         const origins::OriginShadow& shadow) {
    if (s.commandMode || s.tabsMode || !shadow.followed()) return {key};
    const RowsAround rows = rowsAround(s, shadow);
    const bool below = addsBelow(key, s), fromFirstRow = key == k::alt('a') || key == k::f5;
    if (!below && !fromFirstRow) return {key};
    std::vector<std::uint16_t> keys(static_cast<std::size_t>(below ? rows.below : rows.above), below ? k::down : k::up);
    const int times = key == k::f5 ? rows.above + rows.below + 1 : 1;  // F5 on the first row takes the next up
    keys.insert(keys.end(), static_cast<std::size_t>(times), key);
    return keys;
}

}  // namespace app
