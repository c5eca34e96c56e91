#pragma once
// The editor in a real terminal: the emulated text screen (or the part of it
// the editor uses) shown in it, centred in a larger terminal with the host's
// own rows around it, or in a smaller one the part that holds the cursor, and
// the keyboard read from it and turned into BIOS key words.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keyboard/key_stream.h"
#include "keyboard/queued_keys.h"
#include "pc/keyboard_bios.h"
#include "pc/pc.h"
#include "terminal/screen_output.h"
#include "terminal/terminal_abilities.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_picture.h"
#include "terminal/terminal_status.h"

namespace terminal {

struct TerminalSize {
    int rows = pc::screenRows, cols = pc::screenCols;  // the emulated screen's where the terminal says nothing
    bool operator==(const TerminalSize&) const = default;
};

// The size of the terminal on standard output, if it tells.
std::optional<TerminalSize> terminalSize();

// What the program running the terminal lends it, so that the terminal needs
// nothing of ched's disk handling: whether ched was asked to stop, and where to
// leave what gives the terminal back should the program crash (nullptr withdraws it).
struct ProgramHooks {
    bool (*stopAsked)() = nullptr;
    void (*setCrashRestore)(void (*restore)()) = nullptr;
};

// Owns the terminal while it lives: raw input, the alternate screen, resizes
// followed, and all of it given back when it ends, however the program leaves
// (a crash included).
class Terminal : public pc::KeySource {
public:
    // The keys to type before anything the terminal sends, asked for at the editor's first key wait.
    using StartKeys = std::function<std::vector<std::uint16_t>()>;

    // Throws std::runtime_error when standard input and output are not a terminal ched knows.
    Terminal(pc::Pc& machine, int escDelayMs, const HostStatus& status, ProgramHooks hooks = {},
             StartKeys startKeys = nullptr);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Draws what changed, then waits for a key. Once ched is asked to stop
    // (ProgramHooks) it answers F9 and Esc in turn, which end every wait of the
    // editor and file the text. A character outside printable ASCII is
    // typed between two Alt-G when graphic mode is off at the key loop, so that
    // it reaches the text and the mode is as before (a question, a prompt or
    // help gets it as it is: an Alt-G there would be taken for the answer); a bracketed paste is typed as new text
    // (PasteKeys), or refused whole with a message when it does not fit.
    bool keyWaiting() override;
    std::uint16_t readKey() override;
    // Shows another machine's screen from now on (a fresh run of the editor).
    void show(pc::Pc& machine) {
        machine_ = &machine;
        picture_.takeWhole();
    }
    void beep() const;
    // Types these keys before anything else once the editor waits again with
    // its view given anew (the first run of another section).
    void typeFirst(StartKeys keys) { startKeys_ = std::move(keys); }

    // Shows the host's message over the editor's message row until the next key.
    void say(const std::string& message) { picture_.say(message); }
    bool showsTitle() const { return picture_.showsTitle(); }
    void showPage(std::vector<std::string> lines) { picture_.showPage(std::move(lines)); }
    void takePageAway() { picture_.takePageAway(); }
    bool showsPage() const { return picture_.showsPage(); }
    // Types the text as a bracketed paste of it would be typed, the key loop
    // waiting for the key the host took for it: after the keys before and
    // with the keys after (one step to undo with it, or part of the step
    // before it: joinsStep), into the text as the view shows it by then. False
    // when it is refused, the message row saying why: nothing is typed then.
    bool typeAsPasted(const std::string& text, std::vector<std::uint16_t> before = {},
                      std::optional<keyboard::EditorView> view = std::nullopt,
                      const std::vector<std::uint16_t>& after = {}, bool joinsStep = false) {
        return typePaste(text, true, std::move(before), view ? view : status_.editor, after, joinsStep);
    }

    // Reads console::keys::hostTurn at the editor's next key wait, once the
    // keys queued are taken: the host goes on from where they brought the editor.
    void takeTurn() { turnAsked_ = true; }
    // Shows this many cells from the cursor reversed (what a question is about); 0 ends it.
    void markAtCursor(int cells) { picture_.markAtCursor(cells); }

    // What the key read last was, when the host typed it: a paste's, a start key.
    const keyboard::QueuedKeys& queued() const { return queued_; }

private:
    bool stopAsked() const { return hooks_.stopAsked && hooks_.stopAsked(); }
    // Whether the next key read is one the key loop waits for (not a question, a prompt or help).
    bool atKeyLoop() const { return status_.loopWaits != loopWaitsAtRead_; }
    void followSize();
    void draw();
    bool waitForBytes(int timeoutMs);
    std::uint16_t stopAnswer();
    bool typePaste(const std::string& bytes, bool atLoop, std::vector<std::uint16_t> before,
                   const std::optional<keyboard::EditorView>& view, const std::vector<std::uint16_t>& after,
                   bool joinsStep = false);
    void typeCharacter(char32_t c);
    std::string restoreSequence();
    void moveForMouse(const keyboard::MouseReport& report);

    pc::Pc* machine_;
    int escDelayMs_;
    const HostStatus& status_;
    ProgramHooks hooks_;
    TerminalAbilities abilities_;
    TerminalGlyphs glyphs_;
    ScreenOutput output_;
    TerminalPicture picture_;
    StartKeys startKeys_;
    keyboard::QueuedKeys queued_;
    keyboard::KeyStream input_;  // the keys in the bytes read
    int stopAnswers_ = 0;        // keys answered since the stop
    bool turnAsked_ = false;     // hostTurn is read once the queued keys are
    unsigned loopWaitsAtRead_ = 0;
    std::string troubleSaid_;  // the journal's trouble, once said
    struct Click {
        std::pair<int, int> cell;
        std::chrono::steady_clock::time_point at;
    };
    std::optional<Click> lastClick_;  // a click after it on the same cell in time is a double click
};

}  // namespace terminal
