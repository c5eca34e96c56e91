// ched: a full-screen text editor for the PC text screen, run inside an emulated PC.
#include <unistd.h>

#include <stdexcept>

#include "app/edit_command.h"
#include "app/run_command.h"
#include "cli/say.h"
#include "cli/settings.h"

namespace {

// The usage text --help prints for ched FILE, followed by the option table's own help lines.
constexpr const char* about =
    "ched: a full-screen text editor for the PC text screen.\n"
    "  ched [options] [+LINE] FILE [+LINE]\n"
    "                         edit FILE in this terminal, ready to type at line 1 (insert\n"
    "                         mode, Enter splitting lines): F9 saves, Ctrl-S saves and goes\n"
    "                         on, F4 quits (asking when the text was changed), F1 help;\n"
    "                         Ctrl-C asks as F4 does, and Ctrl-\\ is Ctrl-Break (quits at\n"
    "                         once, changes thrown away); +LINE starts on that line of the\n"
    "                         file (the last one when it has fewer), and Ctrl-G goes to one.\n"
    "                         Esc switches between the text and the command row (/word\n"
    "                         finds, F10 again); settings: ~/.config/ched/settings.toml\n"
    "                         (man ched)\n"
    "  ched run [options]     one headless run with a key script, reported as JSON\n";

// Put at the front of both commands' tables; when it is given, parsing ends with cli::HelpAsked,
// which each command catches to print its help.
const cli::Option helpOption{"--help", "", "print this help and exit", nullptr};

int editCommand(std::vector<std::string> args) {
    cli::EditOptions options;
    // The +LINE argument is taken out of args before the options are parsed.
    options.line = cli::takeLineArgument(args);
    // Settings fill options before the command line is parsed, so an option given on the line
    // overrides the settings file.
    options.notices = cli::loadSettings(cli::settingsFile(), options);
    bool version = false;
    std::vector<cli::Option> table = cli::editOptionTable(options);
    const cli::Option versionOption{"--version", "", "print the version and exit", cli::into(version)};
    table.insert(table.begin(), {helpOption, versionOption});
    try {
        // The program name is skipped; each bare argument is a file, and a second one is refused
        // with the first one's name.
        cli::parseOptions({args.begin() + 1, args.end()}, table, [&](const std::string& file) {
            if (!options.file.empty())
                throw std::invalid_argument("one FILE only, and " + options.file + " came first");
            options.file = file;
        });
    } catch (const cli::HelpAsked&) {
        cli::say(std::string(about) + "\nOptions of ched FILE:\n" + cli::optionsHelp(table), STDOUT_FILENO);
        return 0;
    }
    if (version) {
        cli::say("ched 0.1.0\n", STDOUT_FILENO);
        return 0;
    }
    if (options.file.empty()) throw std::invalid_argument("FILE is required (ched --help tells more)");
    // Notices from the settings are shown only after help and version have returned and FILE is
    // known.
    for (const std::string& notice : options.notices) cli::complain(notice);
    return app::editFile(options);
}

int runCommand(const std::vector<std::string>& args) {
    app::RunOptions options;
    std::vector<cli::Option> table = app::runOptionTable(options);
    table.insert(table.begin(), helpOption);
    try {
        // Skips the program name and the word run; any bare argument is refused, with its own
        // message for a +LINE.
        cli::parseOptions({args.begin() + 2, args.end()}, table, [](const std::string& argument) {
            throw std::invalid_argument(argument.starts_with("+") ? "+LINE goes with ched FILE, not ched run"
                                                                  : "ched run takes no " + argument);
        });
    } catch (const cli::HelpAsked&) {
        cli::say(
            "ched run [options]: run the editor headless with a key script and print a JSON report\n\n"
            "Options of ched run:\n" +
                cli::optionsHelp(table),
            STDOUT_FILENO);
        return 0;
    }
    cli::say(app::runHeadless(options), STDOUT_FILENO);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    try {
        // Only a first argument of exactly run picks the headless command; anything else, no
        // arguments included, goes to the editor, which then asks for FILE.
        return args.size() > 1 && args[1] == "run" ? runCommand(args) : editCommand(args);
    } catch (const std::invalid_argument& e) {
        cli::complain(e.what());
        return 2;
    } catch (const std::exception& e) {  // the last resort: what failed, never an abort
        cli::complain(e.what());
        return 1;
    }
}
