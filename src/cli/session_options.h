#pragma once
// The options of `ched FILE` in one table. The command line, the settings file
// and a session's journal all read and write them through it, so a value is
// taken the same way, and a bad one gets the same message, wherever it comes from.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/edit_options.h"

namespace cli {

struct SessionOption {
    using Field = std::variant<bool EditOptions::*, int EditOptions::*, std::string EditOptions::*,
                               std::optional<std::string> EditOptions::*>;
    std::string_view name;   // "--colour"; without its dashes, the key in the settings file and the journal
    std::string_view value;  // shown in --help, "" for a flag
    std::string_view help;
    Field field;
    bool journalled;  // a recovered session runs with the journal's value, not the one given now

    std::string_view key() const { return name.substr(2); }
    bool isFlag() const { return std::holds_alternative<bool EditOptions::*>(field); }
    bool isNumber() const { return std::holds_alternative<int EditOptions::*>(field); }
    // The option's value as text: a flag's is 1 or 0, an unset one's is empty.
    std::string get(const EditOptions& options) const;
    // Takes the value from text as get gives it (a number may also be 0x hex);
    // throws std::invalid_argument naming the option when it is not one.
    void set(EditOptions& options, const std::string& text) const;
};

const std::vector<SessionOption>& sessionOptions();

// The option of that key ("colour"), if there is one.
const SessionOption* sessionOption(std::string_view key);

}  // namespace cli
