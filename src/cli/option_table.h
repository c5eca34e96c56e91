#pragma once
// A command's options as a table: each one's name, the kind of value it takes,
// what it does, and where its value goes. The same table parses the arguments
// and writes the --help text, so the two cannot drift apart.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Option {
    std::string_view name;   // "--window"
    std::string_view value;  // shown in --help, "" for a flag
    std::string_view help;
    std::function<void(const std::string&)> take;  // a flag's is given ""
};

// Setters for the kinds of value the commands take.
std::function<void(const std::string&)> into(std::string& text);
std::function<void(const std::string&)> into(std::optional<std::string>& text);
std::function<void(const std::string&)> into(std::vector<std::string>& texts);
std::function<void(const std::string&)> into(bool& flag);
std::function<void(const std::string&)> into(int& number, std::string_view name);

struct HelpAsked {};

// Gives each option its value ("--name VALUE" or "--name=VALUE") and each
// other argument to positional, in order; everything after "--" is
// positional. Throws HelpAsked for -h or --help, std::invalid_argument for an
// option not in the table or one missing its value.
void parseOptions(const std::vector<std::string>& args, const std::vector<Option>& options,
                  const std::function<void(const std::string&)>& positional);

// One line per option: its name and value, then what it does.
std::string optionsHelp(const std::vector<Option>& options);

}  // namespace cli
