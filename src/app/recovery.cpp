/*
 * Decides how `ched FILE` starts when an earlier session left a journal, and turns that journal
 * back into a session. startSession checks, in order, whether the journal exists, is in use by
 * another ched, is empty, decodes, and names this file, and only then asks on the terminal whether
 * to recover, discard or quit. A recovered session gets its keys from recoveredHistory, and
 * takeUpJournal later restores the options and file copy from the header. sessionSettings writes
 * the key=value lines that takeUpJournal reads back, so the two must agree on every key name.
 */
#include "app/recovery.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>

#include "app/say.h"
#include "disk/host_io.h"
#include "journal/journal_writer.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t fileKey = 0x4300;  // F9

// Formats seconds since the epoch in local time to the minute; 32 bytes is room for the
// fixed-width result.
std::string localTime(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Groups digits in threes from the right: 1234567 gives at=4 then at=1, so "1234,567" then
// "1,234,567"; for 123 the loop starts at 0 and adds nothing.
std::string withCommas(std::size_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// A line of standard input, read a byte at a time so that nothing after it is
// taken from the terminal; false at the end of input with nothing read.
bool readLine(std::string& line) {
    // A read interrupted by a signal is retried; end of input after some bytes still counts as a
    // line, so a last answer without a newline is taken.
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return !line.empty();
        if (c == '\n') return true;
        line += c;
    }
}

// Asks until the answer is r or d; anything else at the end of input leaves.
char ask(const std::string& question) {
    // An empty answer becomes a space and asks again; only the first character counts, lowercased,
    // so "Recover" reads as r.
    for (;;) {
        say(question, STDOUT_FILENO);
        std::string answer;
        if (!readLine(answer)) return 'q';
        const char c = answer.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(answer[0])));
        if (c == 'r' || c == 'd' || c == 'q') return c;
    }
}

// The key count is that of the recovered history, so a trailing file key dropped by
// recoveredHistory is not counted; lastWrite is the journal's modification time, which the caller
// passes in.
std::string question(const fs::path& name, const journal::JournalContents& journal, std::int64_t lastWrite) {
    const std::size_t keys = recoveredHistory(journal.events).keys().size();
    return "ched: " + name.string() + " has edits that were never saved: " + withCommas(keys) + " keys typed from " +
           localTime(journal.header.started) + " to " + localTime(lastWrite) +
           ", when that session ended without saving.\n"
           "  r  recover them and go on editing (F9 saves as usual)\n"
           "  d  discard them and edit the file as it is\n"
           "  q  quit and leave them for later\n"
           "Recover, discard or quit? [r/d/q] ";
}

// Only whole seconds are kept, which is all localTime shows.
std::int64_t modifiedSeconds(const fs::path& file) {
    const disk::FileIdentity identity = disk::identityOf(file);
    return identity.modified.tv_sec;
}

}  // namespace

// The events are taken by value, so dropping the last one leaves the caller's journal untouched;
// only an exact final loop-key event with fileKey is dropped, anything else is rebuilt as it
// stands.
launch::UndoHistory recoveredHistory(std::vector<journal::JournalEvent> events) {
    if (!events.empty() && events.back() == journal::JournalEvent{launch::KeyEvent::loopKey, fileKey})
        events.pop_back();
    return launch::UndoHistory::rebuilt(events);
}

// One key=value line per option, booleans as 1 or 0 and an absent window as an empty value;
// takeUpJournal relies on these exact names.
std::string sessionSettings(const EditOptions& o, bool utf8Locale) {
    const auto digit = [](bool b) { return b ? "1" : "0"; };
    return "colour=" + o.colour + "\nreverse=" + digit(o.reverse) + "\nno-border=" + digit(o.noBorder) +
           "\nbios=" + digit(o.bios) + "\nmono=" + digit(o.mono) + "\nflow=" + std::to_string(o.flow) +
           "\nwindow=" + o.window.value_or("") + "\neol=" + o.eol + "\nencoding=" + o.encoding +
           "\nutf8-locale=" + digit(utf8Locale) + "\n";
}

// The file's bytes and identity become the journal's, so later saves are checked against the file
// as that session saw it.
void takeUpJournal(const journal::JournalHeader& header, EditOptions& o, disk::OpenedFile& opened, bool& utf8Locale) {
    opened.bytes = header.original;
    opened.identity = header.identity;
    std::map<std::string, std::string> value;
    // Splits on newlines; a last line without a newline is taken up to the end, and lines with no
    // '=' are skipped.
    for (std::size_t start = 0, end = 0; start < header.settings.size(); start = end + 1) {
        end = std::min(header.settings.find('\n', start), header.settings.size());
        const std::string line = header.settings.substr(start, end - start);
        const std::size_t equals = line.find('=');
        // Only the first '=' splits, so a value may itself contain '='; a repeated key keeps its
        // last value.
        if (equals != std::string::npos) value[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // A key missing from the settings reads as empty through operator[], so it becomes an empty
    // string, false, 0 or no window.
    o.colour = value["colour"];
    o.reverse = value["reverse"] == "1";
    o.noBorder = value["no-border"] == "1";
    o.bios = value["bios"] == "1";
    o.mono = value["mono"] == "1";
    // std::stoi throws on a flow value that does not start with a number.
    o.flow = value["flow"].empty() ? 0 : std::stoi(value["flow"]);
    o.window = value["window"].empty() ? std::nullopt : std::optional(value["window"]);
    o.eol = value["eol"];
    o.encoding = value["encoding"];
    utf8Locale = value["utf8-locale"] == "1";
}

// Tries NAME.damaged, then NAME.damaged-2, -3 and so on until a name is free.
fs::path keepAside(const fs::path& journal) {
    fs::path aside = journal.string() + ".damaged";
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = journal.string() + ".damaged-" + std::to_string(n);
    fs::rename(journal, aside, ec);
    // When the rename fails the journal stays where it was and that path is returned, so the
    // message names where it really is.
    return ec ? journal : aside;
}

SessionStart startSession(const disk::OpenedFile& opened) {
    SessionStart start;
    start.journalPath = journal::journalPathFor(opened.target);
    std::error_code ec;
    // No journal path, or no journal there: a fresh session that still keeps a journal at
    // journalPath.
    if (start.journalPath.empty() || !fs::exists(start.journalPath, ec)) return start;
    if (journal::journalInUse(start.journalPath)) {
        complain(opened.name.string() + " is open in another ched; this one keeps no journal");
        start.journalPath.clear();
        return start;
    }
    const std::string bytes = disk::readFile(disk::systemIo(), start.journalPath);
    const journal::JournalReading reading = journal::decodeJournal(bytes);
    // An empty journal, or one that decodes but holds no events, has nothing to recover and is
    // removed.
    if (bytes.empty() || (reading.contents && reading.contents->events.empty())) {
        fs::remove(start.journalPath, ec);  // a session that ended before its first key was written
        return start;
    }
    if (!reading.contents) {
        complain(opened.name.string() + ": the journal of an earlier session cannot be used (" + reading.damage +
                 "); it is kept as " + keepAside(start.journalPath).string());
        return start;
    }
    // Only a journal written for this exact target is offered; the path is cleared so this session
    // writes none over it.
    if (reading.contents->header.target != opened.target.string()) {
        start.journalPath.clear();  // another file's, under the same name: left alone, and this session keeps none
        return start;
    }
    // 'q', and end of input, which ask reports as 'q', both set leave and keep the journal as it
    // is.
    switch (ask(question(opened.name, *reading.contents, modifiedSeconds(start.journalPath)))) {
    case 'r':
        start.recovering = true;
        start.history = recoveredHistory(reading.contents->events);
        start.header = reading.contents->header;
        break;
    case 'd': fs::remove(start.journalPath, ec); break;
    default: start.leave = true; break;
    }
    return start;
}

}  // namespace app
