#include "editing/recovery.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "cli/say.h"
#include "cli/session_options.h"
#include "console/key_words.h"
#include "disk/host_io.h"
#include "disk/own_names.h"
#include "editing/sectioned_file.h"
#include "journal/journal_writer.h"

namespace editing {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t fileKey = console::keys::f9;
constexpr const char* utf8LocaleKey = "utf8-locale";

std::string localTime(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// A line of standard input, read a byte at a time so that nothing after it is
// taken from the terminal; false at the end of input with nothing read.
bool readLine(std::string& line) {
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return !line.empty();
        if (c == '\n') return true;
        line += c;
    }
}

// At a terminal, the first key pressed, with no Enter after it: the terminal
// is put to pass keys on one by one, still showing them, and what else was typed
// meanwhile (the Enter of a habit) is dropped, so that it never reaches the
// editor. Elsewhere a line of input.
bool readAnswer(std::string& answer) {
    termios lines{};
    if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &lines) != 0) return readLine(answer);
    termios keys = lines;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &keys);
    char c = 0;
    ssize_t got = 0;
    do got = ::read(STDIN_FILENO, &c, 1);
    while (got < 0 && errno == EINTR);
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &lines);
    constexpr char endOfInput = 0x04;  // Ctrl-D, which a terminal passing keys one by one gives as it is
    if (got <= 0 || c == endOfInput) return false;
    if (c != '\n') cli::say("\n", STDOUT_FILENO);
    answer.assign(1, c);
    return true;
}

// Asks until the answer is r or d; anything else at the end of input leaves.
char ask(const std::string& question) {
    for (;;) {
        cli::say(question, STDOUT_FILENO);
        std::string answer;
        if (!readAnswer(answer)) return 'q';
        const char c = answer.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(answer[0])));
        if (c == 'r' || c == 'd' || c == 'q') return c;
    }
}

std::string question(const fs::path& name, const journal::JournalContents& journal, std::int64_t lastWrite, bool cut) {
    const auto keys = static_cast<long long>(usersKeys(journal.events));
    return "ched: " + name.string() + " has edits that were never saved: " + withCommas(keys) + " keys typed from " +
           localTime(journal.header.started) + " to " + localTime(lastWrite) +
           ", when that session ended without saving" +
           (cut ? " (its journal was cut short, the disk full: any keys after the cut are lost)" : "") +
           ".\n"
           "  r  recover them and go on editing (F9 saves as usual)\n"
           "  d  discard them and edit the file as it is\n"
           "  q  quit and leave them for later\n"
           "Recover, discard or quit? [r/d/q] ";
}

std::int64_t modifiedSeconds(const fs::path& file) {
    const disk::FileIdentity identity = disk::identityOf(file);
    return identity.modified.tv_sec;
}

}  // namespace

launch::UndoHistory recoveredHistory(std::vector<journal::JournalEvent> events) {
    if (!events.empty() && events.back() == journal::JournalEvent{launch::KeyEvent::loopKey, fileKey})
        events.pop_back();
    return launch::UndoHistory::rebuilt(events);
}

RecoveredSections recoveredSections(const std::vector<journal::JournalEvent>& events) {
    std::map<SectionIndex, std::vector<journal::JournalEvent>> parted;
    RecoveredSections recovered;
    for (const journal::JournalEvent& event : events) {
        if (event.first == launch::KeyEvent::section)
            recovered.section = SectionIndex{event.second};
        else if (event.first == launch::KeyEvent::codeGiven)
            recovered.codes.emplace_back(event.second >> 8, static_cast<char32_t>(event.second & 0xFF) << 16);
        else if (event.first == launch::KeyEvent::codeGivenLow && !recovered.codes.empty())
            recovered.codes.back().second |= event.second;
        else
            parted[recovered.section].push_back(event);
    }
    for (auto& [section, its] : parted) recovered.histories[section] = recoveredHistory(std::move(its));
    return recovered;
}

std::size_t usersKeys(const std::vector<journal::JournalEvent>& events) {
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [](const journal::JournalEvent& e) {
        using enum launch::KeyEvent;
        return e.first == loopKey || e.first == stepKey || e.first == typedKey || e.first == typingBegun ||
               e.first == modalKey || e.first == undo || e.first == redo;
    }));
}

std::string sessionSettings(const cli::EditOptions& o, bool utf8Locale) {
    std::string settings;
    for (const cli::SessionOption& option : cli::sessionOptions()) {
        if (option.journalled) settings += std::string(option.key()) + "=" + option.get(o) + "\n";
    }
    return settings + utf8LocaleKey + "=" + (utf8Locale ? "1" : "0") + "\n";
}

void takeUpJournal(const journal::JournalHeader& header, cli::EditOptions& o, disk::OpenedFile& opened,
                   bool& utf8Locale) {
    cli::EditOptions recorded = o;
    for (std::size_t start = 0, end = 0; start < header.settings.size(); start = end + 1) {
        end = std::min(header.settings.find('\n', start), header.settings.size());
        const std::string line = header.settings.substr(start, end - start);
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        const cli::SessionOption* option = cli::sessionOption(key);
        if (key == utf8LocaleKey)
            utf8Locale = value == "1";
        else if (option && option->journalled)
            option->set(recorded, value);
    }
    cli::checkEditOptions(recorded);
    o = recorded;
    opened.bytes = header.original;
    opened.identity = header.identity;
    opened.readFrom = header.target;
}

fs::path keepAside(const fs::path& journal) {
    fs::path aside = journal.string() + ".damaged";
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = journal.string() + ".damaged-" + std::to_string(n);
    fs::rename(journal, aside, ec);
    return ec ? journal : aside;
}

disk::HostFileError journalMisfit(const fs::path& file, const fs::path& journal) {
    return disk::HostFileError{file.string() + ": the journal's keys do not fit the text; it is kept as " +
                               keepAside(journal).string()};
}

namespace {

// Whether the text a session marked before saving is in the file or in one of
// its rescues: then its keys are saved.
bool textIsKept(const journal::SavingMark& mark, const disk::OpenedFile& opened) {
    if (opened.identity.exists && journal::savingMarkOf({{opened.bytes}}) == mark) return true;
    for (const fs::path& rescue : disk::rescuesOf(opened.name)) {
        std::error_code ec;
        if (fs::file_size(rescue, ec) != mark.size || ec) continue;
        try {
            if (const std::string kept = disk::readFile(disk::systemIo(), rescue);
                journal::savingMarkOf({{kept}}) == mark)
                return true;
        } catch (const disk::HostFileError&) {}
    }
    return false;
}

// The journal kept under the name the user gave, whatever the name points to
// now; else one kept under the file it is, as an earlier session named it.
fs::path existingJournal(const disk::OpenedFile& opened) {
    std::error_code ec;
    for (const fs::path& name : {journal::journalName(opened.name), opened.target})
        if (const fs::path path = journal::journalPathFor(name); !path.empty() && fs::exists(path, ec)) return path;
    return {};
}

bool journalOfThisFile(const journal::JournalHeader& header, const disk::OpenedFile& opened) {
    return header.name == journal::journalName(opened.name).string() || header.target == opened.target.string();
}

}  // namespace

LeftJournal lookForJournal(const disk::OpenedFile& opened) {
    LeftJournal left{.path = journal::journalPathFor(journal::journalName(opened.name))};
    const fs::path found = existingJournal(opened);
    // A live session's journal is locked before its file is made.
    if (!left.path.empty() && journal::journalInUse(found.empty() ? left.path : found)) {
        const std::string why = " is open in another ched; this one keeps no journal";
        cli::complain(opened.name.string() + why);
        return {.path = {}, .notice = opened.name.filename().string() + why};
    }
    if (left.path.empty() || found.empty()) return left;
    left.path = found;
    std::error_code ec;
    const std::string bytes = disk::readFile(disk::systemIo(), found);
    journal::JournalReading reading = journal::decodeJournal(bytes);
    if (bytes.empty()) {
        fs::remove(found, ec);  // left by an earlier version, which made the file before its first key
        return left;
    }
    if (!reading.contents) {
        cli::complain(opened.name.string() + ": the journal of an earlier session cannot be used (" + reading.damage +
                      "); it is kept as " + keepAside(found).string());
        return left;
    }
    if (!journalOfThisFile(reading.contents->header, opened)) return {};  // another file's: left alone, none kept
    const bool saved = reading.contents->saving && textIsKept(*reading.contents->saving, opened);
    if (reading.contents->events.empty() || saved) {
        fs::remove(found, ec);  // no key in it, or its keys are saved
        return left;
    }
    // A journal cut short goes on from its last whole chunk.
    if (reading.cutAt > 0) fs::resize_file(found, reading.cutAt, ec);
    left.cut = reading.cutAt > 0;
    left.offered = std::move(reading.contents);
    return left;
}

EditStart beginEdit(const disk::OpenedFile& opened) {
    LeftJournal left = lookForJournal(opened);
    EditStart start;
    start.journalPath = left.path;
    start.notice = left.notice;
    if (!left.offered) return start;
    std::error_code ec;
    switch (ask(question(opened.name, *left.offered, modifiedSeconds(start.journalPath), left.cut))) {
    case 'r':
        start.recovering = true;
        start.recovered = recoveredSections(left.offered->events);
        start.header = left.offered->header;
        break;
    case 'd': fs::remove(start.journalPath, ec); break;
    default: start.leave = true; break;
    }
    return start;
}

}  // namespace editing
