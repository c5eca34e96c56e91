#pragma once
// One edit session of `ched FILE` in the terminal, section by section: the
// terminal and the title it shows stay while the editor runs on one section
// after another, its keys, undo history and journal going with it.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/edit_command.h"
#include "app/terminal_links.h"
#include "disk/opened_file.h"
#include "editing/edit_plan.h"
#include "editing/edit_session.h"
#include "editing/save_while_editing.h"
#include "editing/sectioned_file.h"
#include "journal/journal_writer.h"
#include "key_loop/key_loop.h"
#include "launch/host_program.h"
#include "launch/key_actions.h"
#include "launch/typing_steps.h"
#include "line_keys/find_across.h"
#include "line_keys/go_to_line.h"
#include "line_keys/whole_line_keys.h"
#include "terminal/terminal.h"

namespace app {

using editing::SectionIndex;

// Keeps the host's changed marker, its view of the editor and what it knows
// of the journal in step with the editor; after the shadow it follows, which
// knows where lines begin.
class ChangeWatch : public key_loop::SessionObserver {
public:
    ChangeWatch(terminal::HostStatus& status, const journal::JournalWriter* journal)
        : status_(status), journal_(journal) {}
    // The shadow of the section shown, whose text begins at the file's line firstLine.
    void follow(const origins::OriginShadow& shadow, long firstLine) {
        shadow_ = &shadow;
        firstLine_ = firstLine;
    }
    void beforeKey(const editor::Session& s, editor::Cursor cursor) override {
        status_.changed = s.modifiedFlag != 0;
        status_.editor = editorViewOf(s, cursor, shadow_, firstLine_);
        if (journal_) status_.journalTrouble = journal_->trouble();
        session_ = &s;
        ++status_.loopWaits;
    }
    // The editor's run has ended: nothing is known of the next until it waits.
    void forget() {
        session_ = nullptr;
        status_.editor.reset();
    }
    // The editor's state at its latest key wait, once it has waited.
    const editor::Session* session() const { return session_; }

private:
    terminal::HostStatus& status_;
    const journal::JournalWriter* journal_;
    const origins::OriginShadow* shadow_ = nullptr;
    long firstLine_ = 1;
    const editor::Session* session_ = nullptr;
};

// Where the user arrives in a section: a file line within it (0: where the
// section opens), its first row or its end, and the keys typed there.
struct Arrival {
    std::size_t line = 0;
    bool atEnd = false;
    std::vector<std::uint16_t> then;
};

// The user goes to another section: the editor's run ends at the key.
struct SectionSwitch {
    SectionIndex to;
    Arrival arrival;
};

// A find going down with options the editor's own find lacks: the editor's
// finds go on until one lands on a match the options take, or passes the
// place it began at. A place is a section and an offset of the text in it.
struct FindRun {
    using Place = std::pair<SectionIndex, int>;
    line_keys::FindCommand find;
    Place from, last;
    bool wrapped = false;  // it went past the file's end, on from its start
};

// Ctrl-R's run over the file, from its first line to its end: what it
// replaces with what, and how far it has gone.
struct ReplaceRun {
    std::string pattern, with;             // the editor's bytes
    bool all = false;                      // the rest replaced without asking
    bool asking = false;                   // the question at a match waits for its answer
    std::size_t replaced = 0;              // how many so far
    std::optional<SectionIndex> stepIn{};  // the section whose undo step the replacements are, once one is
};

// One edit session in the terminal, section by section: everything the runs
// of the sections share, and the section the editor holds.
class TerminalSession {
public:
    TerminalSession(const editing::EditPlan& p, disk::OpenedFile& opened, editing::SectionedFile& file,
                    journal::JournalWriter* journal, disk::SessionRescue& rescue, std::function<void()> savedMeanwhile);
    // Its hooks hold `this` and its members' addresses: it stays where it was made.
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // A Ctrl-S saved the text merged with changes made outside, and ended the
    // editor's run: the session goes on with the merged text, at this line (1-based).
    struct Merged {
        std::string text;
        std::size_t line = 1;
    };
    // How the session ended, and where.
    struct Outcome {
        SectionIndex section;   // the section the user was in
        launch::EditorRun run;  // the editor's last run
        // The section's text to save, when the editor filed it (and no merge ended the run).
        std::optional<origins::SavedText> text;
        std::optional<Merged> merged;
    };

    // Runs the editor until it ends, from section `at` (then following the
    // user): the history's keys first, and the journal, when there is one,
    // takes every key; Ctrl-S saves meanwhile, and savedMeanwhile is told.
    Outcome run(SectionIndex at);
    // The title says what the latest save did.
    void noteSaved(std::string note) { status_.saved = std::move(note); }

private:
    std::unique_ptr<editing::EditSession> sectionEdit(SectionIndex at);
    // The editor's run on section `at` when it ended, or the section the user went to.
    std::variant<launch::EditorRun, SectionIndex> runSection(SectionIndex at, terminal::Terminal& terminal);
    launch::HostKey hostKey(std::uint16_t key, bool atLoop, SectionIndex at, terminal::Terminal& terminal,
                            editing::SaveWhileEditing& saver);
    SectionIndex leave(SectionIndex at, SectionIndex to, terminal::Terminal& terminal, const Arrival& arrival = {});
    launch::HostKey goToLine(std::size_t line, SectionIndex at, terminal::Terminal& terminal, bool atEnd = false);
    std::optional<launch::HostKey> readyKey(std::uint16_t key, SectionIndex at, terminal::Terminal& terminal);
    std::optional<launch::HostKey> enterIndented(SectionIndex at, terminal::Terminal& terminal);
    launch::HostKey indentTurn(bool atLoop, terminal::Terminal& terminal);
    launch::HostKey turnTaken(bool atLoop, SectionIndex at, terminal::Terminal& terminal);
    launch::HostKey standFor(std::vector<std::uint16_t> keys);
    launch::HostKey showBelowCursor();
    void showWhatIsFound(terminal::Terminal& terminal) {
        showFound_ = true;
        terminal.takeTurn();
    }
    std::optional<launch::HostKey> joinLines(std::uint16_t key, SectionIndex at, terminal::Terminal& terminal);
    std::vector<std::string> linesAsTheyStand(SectionIndex at, std::size_t first, std::size_t count) const;
    std::string lineAsItStands(SectionIndex at, std::size_t line) const;
    std::optional<launch::HostKey> markedLinesKey(std::uint16_t key, SectionIndex at, terminal::Terminal& terminal);
    // Lines as a paste types them: its bytes, each line with its line end, and each line as the editor is given it.
    struct PastedLines {
        std::string text;
        std::vector<std::string> typed;
    };
    std::optional<PastedLines> pastedForm(const std::vector<std::string>& lines, SectionIndex at) const;
    // Where rewritten lines leave the cursor: on one of their rows, at its left
    // margin or a column of it; the block marked again where they were marked;
    // the keys a step to undo of their own, or part of the step before them.
    struct RewriteCursor {
        int row = 0;
        std::optional<int> col{};
        bool marked = false;
        bool ownStep = true;
    };
    void rewriteLines(line_keys::LineRows old, const PastedLines& lines, RewriteCursor cursor,
                      terminal::Terminal& terminal);
    launch::HostKey layOutTurn(bool atLoop, SectionIndex at, terminal::Terminal& terminal);
    std::optional<PastedLines> toLayOut(const std::string& bytes, const std::vector<std::string>& shown,
                                        SectionIndex at, std::size_t width) const;
    std::size_t linesInFile(SectionIndex at) const;
    std::optional<launch::HostKey> findWithOptions(const line_keys::FindCommand& find, std::uint16_t key,
                                                   SectionIndex at, terminal::Terminal& terminal, bool typeCommand);
    launch::HostKey foundTurn(SectionIndex at, terminal::Terminal& terminal);
    std::optional<launch::HostKey> findOnward(const line_keys::FindCommand& find, std::uint16_t key, SectionIndex at,
                                              terminal::Terminal& terminal, bool typeCommand);
    std::optional<SectionSwitch> findInSections(const line_keys::FindCommand& find, std::uint16_t key,
                                                SectionIndex from, SectionIndex to, terminal::Terminal& terminal);
    launch::HostKey switchTo(SectionSwitch to);
    launch::HostKey answered(std::string text, SectionIndex at, terminal::Terminal& terminal);
    launch::HostKey replaceTurn(bool atLoop, SectionIndex at, terminal::Terminal& terminal);
    launch::HostKey replaceAnswer(std::uint16_t key, SectionIndex at, terminal::Terminal& terminal);
    launch::HostKey replaceHere(SectionIndex at, terminal::Terminal& terminal);
    launch::HostKey replaceOnward(SectionIndex at, terminal::Terminal& terminal);
    launch::HostKey endReplacing(terminal::Terminal& terminal);
    launch::HostKey saverKey(std::uint16_t key, bool atLoop, editing::SaveWhileEditing& saver);
    bool holds(SectionIndex at);
    bool mayEnter(SectionIndex to, terminal::Terminal& terminal);
    terminal::Terminal::StartKeys firstKeys(SectionIndex at) const;

    const editing::EditPlan& p_;
    disk::OpenedFile& opened_;
    editing::SectionedFile& file_;
    journal::JournalWriter* journal_;
    disk::SessionRescue& rescue_;
    std::function<void()> savedMeanwhile_;
    std::string readOnlyRescue_, title_;
    terminal::HostStatus status_;
    ChangeWatch watch_{status_, journal_};
    std::unique_ptr<editing::EditSession> edit_;
    line_keys::LineQuestion lineQuestion_;  // Ctrl-G's, while it asks
    line_keys::TextQuestion question_;      // Ctrl-F's and Ctrl-R's, while it asks
    enum class Asked { find, replace, replaceWith } asked_ = Asked::find;
    std::string lastFound_, lastWith_;       // what Ctrl-F found and Ctrl-R replaced with last, offered again
    line_keys::FindOptions findOptions_;     // how finds and replaces compare, as Ctrl-F and Ctrl-R were told last
    std::optional<FindRun> finding_;         // a find with options, while it goes on
    std::optional<ReplaceRun> replacing_;    // Ctrl-R's, while it runs
    std::vector<std::uint16_t> expandNext_;  // the keys the next key the host gives the editor stands for
    std::string indentNext_;                 // the indentation Enter's new line gets at the host's next turn
    bool showFound_ = false;                 // the line a find lands on is scrolled up at the host's next turn
    bool layOutNext_ = false;                // the cursor's line's rows are looked at at the host's next turn
    std::optional<SectionSwitch> switchTo_;  // where the user goes once the editor's run has ended
    std::optional<Merged> merged_;           // set by the saver's merge, which ends the editor's run
    launch::TypingSteps typingSteps_;        // where the user's typing is cut into steps to undo
};

}  // namespace app
