// Long random key sequences over every key built so far, on several windows and
// flow options; the text image, the view and the cursor are checked at every key.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "console/key_words.h"
#include "key_loop/invariants.h"
#include "support.h"

namespace {

// The keys in play: movement, editing, the toggles, command mode with its
// commands (typed "/" and digits among the characters), TABS mode, the block
// keys, page marks and the paging prompt (Ctrl-D among its keys), help, and typing.
const std::vector<std::uint16_t> keyPool = [] {
    using namespace console::keys;
    return std::vector<std::uint16_t>{
        ctrlHome, ctrlEnd,   up,       down,     alt('w'), ctrlPgUp, ctrlLeft, ins,      alt('x'),  alt('e'),  f3,
        f6,       ctrlRight, alt('g'), end,      right,    left,     pgUp,     home,     pgDn,      backspace, ctrlPgDn,
        del,      enter,     shiftTab, tab,      esc,      f2,       f7,       f5,       alt('i'),  alt('a'),  up,
        down,     right,     left,     f8,       f10,      enter,    esc,      alt('m'), alt('c'),  alt('l'),  alt('l'),
        alt('d'), alt('s'),  alt('t'), alt('u'), alt('r'), alt('j'), alt('v'), alt('p'), ctrl('p'), ctrl('d'), f1};
}();

std::string randomText(std::mt19937& rng) {
    static const std::string pieces[] = {"word ", "a ",           "longerword ",        "  ", "\r\n", "\r\n", "\t",
                                         "x",     "\x0C\x07\r\n", std::string(30, 'q'), "\n", "\r"};
    std::string text;
    const int n = std::uniform_int_distribution<int>(0, 200)(rng);
    for (int i = 0; i < n; ++i)
        text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)];
    return text;
}

std::vector<std::uint16_t> randomKeys(std::mt19937& rng, int count) {
    std::vector<std::uint16_t> keys;
    std::uniform_int_distribution<int> kind(0, 9);
    for (int i = 0; i < count; ++i) {
        if (kind(rng) < 4) {
            const auto c = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0x20, 0x7E)(rng));
            keys.push_back(c == 'z' ? console::keys::space : c);  // now and then a blank
        } else {
            keys.push_back(keyPool[std::uniform_int_distribution<std::size_t>(0, keyPool.size() - 1)(rng)]);
        }
    }
    return keys;
}

// The oracle itself: each kind of damage is named, and the watch keeps the
// first one with its key wait while it goes on counting.
TEST(Invariants, DamageIsNamedAndTheFirstKept) {
    struct Damage {
        const char* fault;
        std::function<void(editor::Session&)> apply;
    };
    for (const Damage& d :
         {Damage{"START record damaged", [](editor::Session& s) { s.at(s.textBase) = 'x'; }},
          Damage{"NUL inside the image", [](editor::Session& s) { s.at(s.textBase + s.lineWidth) = 0; }},
          Damage{"half-set block", [](editor::Session& s) { s.blockStart = s.textBase + s.lineWidth; }},
          Damage{"screenTop not a record start", [](editor::Session& s) { s.screenTop = s.textBase + 1; }}}) {
        SCOPED_TRACE(d.fault);
        test::SessionBench bench("one\r\ntwo\r\n");
        const editor::Cursor onFirstLine{bench.s.windowTop + 1, bench.s.windowLeft};
        key_loop::InvariantWatch watch;
        watch.beforeKey(bench.s, onFirstLine);
        EXPECT_FALSE(watch.violation());
        d.apply(bench.s);
        watch.beforeKey(bench.s, onFirstLine);
        watch.beforeKey(bench.s, {bench.s.windowTop, bench.s.windowLeft});  // on START as well: a later fault
        EXPECT_EQ(watch.keyWaits(), 3);
        ASSERT_TRUE(watch.violation());
        EXPECT_EQ(watch.violation()->keyWait, 1);
        EXPECT_EQ(watch.violation()->fault, d.fault);
    }
}

TEST(Randomized, InvariantsHoldAfterEveryKey) {
    struct Window {
        std::uint16_t topLeft, bottomRight;
    };
    const Window windows[] = {{test::corner(1, 1), test::corner(25, 80)},
                              {test::corner(1, 1), test::corner(6, 20)},
                              {test::corner(3, 5), test::corner(14, 40)},
                              {test::corner(10, 1), test::corner(25, 80)},
                              {test::corner(1, 61), test::corner(25, 80)}};
    const std::uint16_t flows[] = {test::optionWord(),
                                   test::optionWord({.flow = 1}),
                                   test::optionWord({.flow = 2}),
                                   test::optionWord({.noBorder = true}),
                                   test::optionWord({.flow = 1, .noBorder = true}),
                                   0x0704};
    constexpr int runs = 20, keysPerRun = 5000;
    long checked = 0;
    for (int run = 0; run < runs; ++run) {
        std::mt19937 rng(static_cast<unsigned>(run + 1));
        const Window w = windows[run % std::size(windows)];
        test::EditorRunArgs setup{randomText(rng), "", flows[run % std::size(flows)], w.topLeft, w.bottomRight};
        setup.moreKeys = randomKeys(rng, keysPerRun);
        std::string fault;
        setup.beforeKey = [&](const editor::Session& s, editor::Cursor c) {
            ++checked;
            if (fault.empty()) fault = key_loop::checkInvariants(s, c);
        };
        const test::Run r = test::runEditor(setup);
        EXPECT_EQ(fault, "") << "run " << run;
        EXPECT_FALSE(r.result.ended) << "run " << run;
    }
    // Keys taken by the help screens and the paging prompt reach no key wait of
    // the key loop: the invariants are checked at the next one.
    EXPECT_GE(checked, static_cast<long>(runs) * keysPerRun / 2);
}

}  // namespace
