/*
 * Keeps one editing session's state so the editor can be run again and again on fresh emulated
 * PCs: the staged text, the command tail, a drive map and a shadow that watches the text. Each run
 * or fit check builds its own machine through freshMachine, which attaches the shadow, maps the
 * drive as C and calls the optional prepare hook, in that order. savedBytes then joins the file's
 * bytes with what was filed, using the staged text and that shadow.
 */
#include "app/edit_session.h"

#include "origins/rebuild.h"

namespace app {

EditSession::EditSession(const origins::StagedText& staged, const std::string& name, bool exists,
                         std::vector<std::uint8_t> tail, bool mono)
    : staged_(staged), tail_(std::move(tail)), mono_(mono), shadow_(staged),
      machine_(std::make_unique<pc::Pc>(mono)) {
    // Only an existing file is put on the drive under the editor's name; for a new one drive_
    // stays without that name.
    if (exists) drive_[name] = staged.bytes;
}

pc::Pc& EditSession::freshMachine() {
    // Each call replaces the previous machine, so a run or replay starts from a new PC; the
    // returned reference is only good until the next call.
    machine_ = std::make_unique<pc::Pc>(mono_);
    machine_->dataWatch = &shadow_;
    machine_->dos.mapDrive('C', drive_);
    if (prepare) prepare(*machine_);
    return *machine_;
}

launch::EditorRun EditSession::run(launch::UndoHistory& history, pc::KeySource& live, launch::SessionKeyHooks hooks,
                                   session::SessionObserver* watch) {
    // With a journal set, every recorded key also goes to it, in place of any recorded hook the
    // caller passed.
    if (journal) hooks.recorded = [this](launch::KeyEvent event, std::uint16_t key) { journal->record(event, key); };
    std::optional<session::ObserverPair> both;
    if (watch) both.emplace(*watch, shadow_);
    // With a watcher, it and the shadow both observe through the pair held in `both`, which
    // outlives the run below; without one, only the shadow observes.
    session::SessionObserver* observer = watch ? static_cast<session::SessionObserver*>(&*both) : &shadow_;
    return launch::runUndoable([this]() -> pc::Pc& { return freshMachine(); }, tail_, history, live, hooks, observer);
}

bool EditSession::fits(launch::UndoHistory& history) {
    return launch::replayFits([this]() -> pc::Pc& { return freshMachine(); }, tail_, history);
}

std::string EditSession::filedText(const launch::EditorRun& run) {
    std::string text(run.text.begin(), run.text.end());
    while (!text.empty() && text.back() == '\x1A') text.pop_back();  // the padding (filed text never ends in ^Z)
    return text;
}

std::string EditSession::savedBytes(const std::string& fileBytes, const std::string& filed) const {
    return origins::savedBytes(fileBytes, staged_, shadow_, filed);
}

}  // namespace app
