// ched: a full-screen text editor for the PC text screen, run inside an emulated PC.
#include <CLI/CLI.hpp>
#include <iostream>
#include <stdexcept>

#include "app/edit_command.h"
#include "app/run_command.h"
#include "app/settings.h"

int main(int argc, char** argv) {
    CLI::App cli{"ched: a full-screen text editor for the PC text screen.\n"
                 "  ched [options] [+LINE] FILE [+LINE]\n"
                 "                         edit FILE in this terminal: F9 saves, F4 quits (asking when the\n"
                 "                         text was changed), F1 help; Ctrl-C asks as F4 does, and\n"
                 "                         Ctrl-\\ is Ctrl-Break (quits at once, changes thrown away);\n"
                 "                         +LINE starts on that line of the file (the last one when it\n"
                 "                         has fewer). Esc switches between the command row and the\n"
                 "                         text; settings: ~/.config/ched/settings.toml (man ched)\n"
                 "  ched run [options]     one headless run with a key script, reported as JSON"};
    cli.set_version_flag("--version", "ched 0.1.0");
    app::EditOptions editOptions;
    app::addEditOptions(cli, editOptions);
    app::RunOptions runOptions;
    CLI::App* run = app::addRunCommand(cli, runOptions);
    try {
        std::vector<std::string> args(argv, argv + argc);
        editOptions.line = app::takeLineArgument(args);
        editOptions.notices = app::loadSettings(app::settingsFile(), editOptions);
        cli.name(args.front());
        cli.parse(std::vector<std::string>(args.rbegin(), args.rend() - 1));  // CLI11 takes them last first
        if (run->parsed() && editOptions.line) throw std::invalid_argument("+LINE goes with ched FILE, not ched run");
        if (run->parsed()) {
            app::runHeadless(runOptions, std::cout);
            return 0;
        }
        if (editOptions.file.empty()) throw CLI::RequiredError("FILE");
        for (const std::string& notice : editOptions.notices) std::cerr << "ched: " << notice << '\n';
        return app::editFile(editOptions);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "ched: " << e.what() << '\n';
        return 2;
    } catch (const std::invalid_argument& e) {
        std::cerr << "ched: " << e.what() << '\n';
        return 2;
    }
}
