// ched: a full-screen text editor for the PC text screen, run inside an emulated PC.
#include <CLI/CLI.hpp>
#include <iostream>
#include <stdexcept>

#include "app/run_command.h"

int main(int argc, char** argv) {
    CLI::App cli{"ched: a full-screen text editor for the PC text screen"};
    cli.set_version_flag("--version", "ched 0.1.0");
    cli.require_subcommand(1);
    app::RunOptions runOptions;
    CLI::App* run = app::addRunCommand(cli, runOptions);
    try {
        cli.parse(argc, argv);
        if (run->parsed()) app::runHeadless(runOptions, std::cout);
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
    return 0;
}
