#include "cli/settings.h"

// Numbers in the file are read with from_chars rather than through a string
// stream, which would bring the stream and locale library into the program.
#define TOML_FLOAT_CHARCONV 1
#include <toml++/toml.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "cli/session_options.h"
#include "cli/toml_nesting.h"
#include "disk/host_io.h"
#include "launch/key_script.h"

namespace cli {

namespace {

// A settings file is a few lines: anything larger, or nested deeper, is no
// settings file, and is refused before the parser builds anything from it.
constexpr std::size_t maxSettingsBytes = 64 * 1024;
constexpr std::size_t maxSettingsNesting = 32;

// Each setter takes the value from its node, or throws std::invalid_argument.
using Setter = std::function<void(EditOptions&, const toml::node&)>;

template <typename T>
T valueOf(const toml::node& node, const char* kind) {
    const std::optional<T> value = node.value_exact<T>();
    if (!value) throw std::invalid_argument(std::string("wants ") + kind);
    return *value;
}

bool boolean(const toml::node& n) { return valueOf<bool>(n, "true or false"); }
int integer(const toml::node& n) { return static_cast<int>(valueOf<std::int64_t>(n, "a whole number")); }
std::string text(const toml::node& n) { return valueOf<std::string>(n, "text in quotes"); }

// A setting of the option table, in the words its set takes: a flag's true or
// false, a number, text in quotes (or a number as text, as the colour may be).
std::string optionText(const SessionOption& option, const toml::node& n) {
    if (option.isFlag()) return boolean(n) ? "1" : "0";
    if (option.isNumber() || n.is_integer()) return std::to_string(integer(n));
    return text(n);
}

const std::map<std::string, Setter>& startSetters() {
    static const std::map<std::string, Setter> setters{
        {"insert", [](EditOptions& o, const toml::node& n) { o.start.insert = boolean(n); }},
        {"enter", [](EditOptions& o, const toml::node& n) { o.start.enter = boolean(n); }},
        {"on-text", [](EditOptions& o, const toml::node& n) { o.start.onText = boolean(n); }},
        {"left-margin", [](EditOptions& o, const toml::node& n) { o.start.leftMargin = integer(n); }},
        {"keys", [](EditOptions& o, const toml::node& n) { o.startKeys = launch::parseKeyScript(text(n)); }},
    };
    return setters;
}

// `start = "classic"` is --classic; "ready" the start without it.
void startWord(EditOptions& o, const toml::node& n) {
    const std::string word = text(n);
    if (word != "classic" && word != "ready")
        throw std::invalid_argument("wants \"ready\" or \"classic\", or a [start] table");
    o.classic = word == "classic";
}

class Reader {
public:
    Reader(const std::filesystem::path& file, std::vector<std::string>& problems) : file_(file), problems_(problems) {}

    // The start table: how the editor is to begin.
    void readStart(const toml::table& table, EditOptions& options) {
        for (const auto& [key, node] : table) {
            const std::string name = "start." + std::string(key.str());
            const auto setter = startSetters().find(std::string(key.str()));
            if (setter == startSetters().end())
                problem(key.source().begin.line, "unknown setting " + launch::quotedShort(name));
            else
                take(name, node, options, setter->second);
        }
    }

    // The keys table: each key bound to an action by name.
    void readKeys(const toml::table& table, EditOptions& options) {
        for (const auto& [key, node] : table)
            take("keys." + std::string(key.str()), node, options,
                 [key = std::string(key.str())](EditOptions& o, const toml::node& n) {
                     launch::bindKey(o.keys, key, text(n));
                 });
    }

    // The options of the option table, and the start and keys tables below them.
    void read(const toml::table& table, EditOptions& options) {
        for (const auto& [key, node] : table) {
            const std::string name(key.str());
            const SessionOption* option = sessionOption(name);
            if (name == "start" && node.is_table())
                readStart(*node.as_table(), options);
            else if (name == "start")
                take(name, node, options, startWord);
            else if (name == "keys" && node.is_table())
                readKeys(*node.as_table(), options);
            else if (name == "keys")
                take(name, node, options, [](EditOptions& o, const toml::node& n) {
                    for (const auto& [bound, action] : launch::presetKeys(text(n))) o.keys.emplace(bound, action);
                });
            else if (!option)
                problem(key.source().begin.line, "unknown setting " + launch::quotedShort(name));
            else
                take(name, node, options,
                     [option](EditOptions& o, const toml::node& n) { option->set(o, optionText(*option, n)); });
        }
    }

    // Applies one setting when it is sound; names its problem otherwise.
    void take(const std::string& name, const toml::node& node, EditOptions& options, const Setter& setter) {
        try {
            EditOptions changed = options;
            setter(changed, node);
            checkEditOptions(changed);
            options = changed;
        } catch (const std::invalid_argument& e) { problem(node.source().begin.line, name + ": " + e.what()); }
    }

    // A problem of one line, or of the whole file for line 0.
    void problem(std::uint32_t line, const std::string& what) {
        problems_.push_back(file_.filename().string() + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what);
    }

private:
    const std::filesystem::path& file_;
    std::vector<std::string>& problems_;
};

// The file's text, its links followed; nothing when there is no such file.
// Opened without waiting, so that a FIFO or a device is refused rather than
// read from; only a regular file of at most maxSettingsBytes is read.
std::optional<std::string> settingsText(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return std::nullopt;
    if (fd < 0) throw disk::HostFileError{"cannot be read (" + disk::systemReason() + ")"};
    struct stat st {};
    std::string problem = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ? "cannot be read (not a regular file)" : "";
    std::string text(maxSettingsBytes + 1, '\0');  // one byte more tells a file larger than the cap
    std::size_t got = 0;
    while (problem.empty() && got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) problem = "cannot be read (" + disk::systemReason() + ")";
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (problem.empty() && got > maxSettingsBytes) problem = "larger than 64 KiB";
    if (!problem.empty()) throw disk::HostFileError{problem};
    text.resize(got);
    return text;
}

}  // namespace

std::filesystem::path settingsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path dir =
        config && *config ? std::filesystem::path(config) : std::filesystem::path(home ? home : "") / ".config";
    return dir / "ched" / "settings.toml";
}

std::vector<std::string> loadSettings(const std::filesystem::path& file, EditOptions& options) {
    std::vector<std::string> problems;
    Reader reader(file, problems);
    try {
        const std::optional<std::string> text = settingsText(file);
        if (!text) return problems;
        if (const auto line = lineNestedDeeperThan(*text, maxSettingsNesting)) {
            reader.problem(*line,
                           "nested deeper than " + std::to_string(maxSettingsNesting) + " levels; no settings taken");
            return problems;
        }
        const toml::table table = toml::parse(*text, file.string());
        reader.read(table, options);
    } catch (const toml::parse_error& e) {
        reader.problem(e.source().begin.line, std::string(e.description()) + "; no settings taken");
    } catch (const disk::HostFileError& e) { reader.problem(0, std::string(e.what()) + "; no settings taken"); }
    return problems;
}

}  // namespace cli
