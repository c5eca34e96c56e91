// The table-driven parsing of command-line options.
#include <gtest/gtest.h>

#include <stdexcept>

#include "cli/option_table.h"

namespace {

// The defaults give the no-argument line "name= mono=0 flow=0". drives collects every --drive in
// order.
struct Parsed {
    std::string name;
    std::vector<std::string> drives, positional;
    bool mono = false;
    int flow = 0;
};

// The parsed values in one line, or the error's message.
std::string parse(const std::vector<std::string>& args) {
    Parsed p;
    // Each row gives the option's name, its value placeholder (empty when it takes none), its help
    // text and the target it stores into. The "--flow" passed to into is the prefix of its
    // bad-number message, as in "--flow: bad number: two".
    const std::vector<cli::Option> table{{"--name", "NAME", "", cli::into(p.name)},
                                         {"--drive", "L=DIR", "", cli::into(p.drives)},
                                         {"--mono", "", "", cli::into(p.mono)},
                                         {"--flow", "N", "", cli::into(p.flow, "--flow")}};
    // Bad input arrives as std::invalid_argument carrying the message, and a help request arrives
    // as cli::HelpAsked. Both replace the parsed line.
    try {
        cli::parseOptions(args, table, [&](const std::string& arg) { p.positional.push_back(arg); });
    } catch (const std::invalid_argument& e) {
        return std::string("error: ") + e.what();
    } catch (const cli::HelpAsked&) { return "help"; }
    // Drives follow in the order given, then each positional argument in brackets, so tests
    // compare one string.
    std::string line = "name=" + p.name + " mono=" + (p.mono ? "1" : "0") + " flow=" + std::to_string(p.flow);
    for (const std::string& d : p.drives) line += " drive=" + d;
    for (const std::string& a : p.positional) line += " [" + a + "]";
    return line;
}

TEST(OptionTable, ParsesWhatTheTableNames) {
    // The cases show several rules. "--name=A=B" splits at the first '=' only. "0x1F" reads as 31.
    // A lone "-" is positional, and after "--" everything is positional. --help yields "help" even
    // with an unknown option after it.
    struct Case {
        std::vector<std::string> args;
        std::string parsed;
    } cases[] = {
        {{}, "name= mono=0 flow=0"},
        {{"--name", "A.TXT", "--mono", "f"}, "name=A.TXT mono=1 flow=0 [f]"},
        {{"--name=A=B", "--flow=0x1F"}, "name=A=B mono=0 flow=31"},
        {{"--name", "--mono"}, "name=--mono mono=0 flow=0"},  // a value may look like an option
        {{"--drive", "C=.", "--drive", "D=x"}, "name= mono=0 flow=0 drive=C=. drive=D=x"},
        {{"-", "--", "--mono", "-h"}, "name= mono=0 flow=0 [-] [--mono] [-h]"},
        {{"f", "--help", "--bogus"}, "help"},
        {{"-h"}, "help"},
        {{"--bogus"}, "error: unknown option --bogus"},
        {{"-x"}, "error: unknown option -x"},
        {{"--mono=1"}, "error: --mono takes no value"},
        {{"--name"}, "error: --name needs a value: NAME"},
        {{"--flow", "two"}, "error: --flow: bad number: two"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.args), c.parsed) << testing::PrintToString(c.args);
}

TEST(OptionTable, HelpGivesEveryOptionItsLine) {
    const std::vector<cli::Option> table{{"--mono", "", "monochrome", nullptr},
                                         {"--a-very-long-option-name", "VALUE", "long", nullptr}};
    // The help text starts at column 30, after two spaces, the name and padding. A name and
    // placeholder too long for that column put the help text on its own line, indented 30 spaces.
    EXPECT_EQ(cli::optionsHelp(table),
              "  --mono                      monochrome\n"
              "  --a-very-long-option-name VALUE\n"
              "                              long\n");
}

}  // namespace
