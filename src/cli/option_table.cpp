/*
 * Builds the setters that option tables are made from, and uses one table both to parse arguments
 * and to print help. Each setter captures its target by reference, so the target must outlive the
 * table. parseOptions finds an option by exact name and hands it its value through take.
 */
#include "cli/option_table.h"

#include <algorithm>
#include <stdexcept>

#include "cli/option_numbers.h"

namespace cli {

std::function<void(const std::string&)> into(std::string& text) {
    return [&text](const std::string& value) { text = value; };
}

std::function<void(const std::string&)> into(std::optional<std::string>& text) {
    return [&text](const std::string& value) { text = value; };
}

std::function<void(const std::string&)> into(std::vector<std::string>& texts) {
    return [&texts](const std::string& value) { texts.push_back(value); };
}

std::function<void(const std::string&)> into(bool& flag) {
    // A flag ignores its value and can only be switched on.
    return [&flag](const std::string&) { flag = true; };
}

std::function<void(const std::string&)> into(int& number, std::string_view name) {
    return [&number, name](const std::string& value) {
        // Negative numbers and numbers above the largest int are refused.
        number = static_cast<int>(parseNumber(value, 0x7FFFFFFF, std::string(name)));
    };
}

namespace {

const Option& optionNamed(const std::vector<Option>& options, std::string_view name) {
    const auto found = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
    if (found == options.end()) throw std::invalid_argument("unknown option " + std::string(name));
    return *found;
}

}  // namespace

void parseOptions(const std::vector<std::string>& args, const std::vector<Option>& options,
                  const std::function<void(const std::string&)>& positional) {
    for (auto arg = args.begin(); arg != args.end(); ++arg) {
        // Each argument is checked for help first, but an argument consumed as an option's value,
        // as in "--comment -h", is never checked.
        if (*arg == "-h" || *arg == "--help") throw HelpAsked{};
        if (*arg == "--") {
            std::for_each(arg + 1, args.end(), positional);
            return;
        }
        if (!arg->starts_with("-") || *arg == "-") {
            positional(*arg);
            continue;
        }
        const std::size_t equals = arg->find('=');
        // The name ends at the first '='. With "--tab-width=4", the table is searched for
        // "--tab-width" and "4" is taken, and "--comment=" gives an empty value.
        const Option& option = optionNamed(options, std::string_view(*arg).substr(0, equals));
        if (option.value.empty() && equals != std::string::npos)
            throw std::invalid_argument(std::string(option.name) + " takes no value");
        if (option.value.empty())
            option.take("");
        else if (equals != std::string::npos)
            option.take(arg->substr(equals + 1));
        else if (arg + 1 != args.end())
            option.take(*++arg);
        else
            throw std::invalid_argument(std::string(option.name) + " needs a value: " + std::string(option.value));
    }
}

std::string optionsHelp(const std::vector<Option>& options) {
    constexpr std::size_t column = 30;
    std::string help;
    for (const Option& o : options) {
        std::string head = "  " + std::string(o.name);
        if (!o.value.empty()) head += " " + std::string(o.value);
        // A head shorter than 30 columns is padded to column 30; a longer one puts the help on the
        // next line, indented to that column. "  --window T,L,B,R" is 18 columns, so 12 blanks
        // follow it.
        head += head.size() < column ? std::string(column - head.size(), ' ') : "\n" + std::string(column, ' ');
        help += head + std::string(o.help) + "\n";
    }
    return help;
}

}  // namespace cli
