#pragma once
// The keys of `ched FILE` by what they do: each action once, with the key it
// is on, the name a settings file's [keys] table binds another key to it by,
// and what it does, from which the help page is written. A key bound to an
// action is given as the action's own key.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launch {

struct KeyAction {
    std::string_view name;  // as [keys] names it: "delete-line"
    std::uint16_t key;      // the key that does it: the editor's own, or the host's
    std::string_view does;  // for the help page: "delete the cursor's line"
};

// Every action, in the order the help page lists them.
const std::vector<KeyAction>& keyActions();
const KeyAction* keyAction(std::string_view name);

// Keys bound to actions: pressed at the key loop, the action's key is given instead.
using KeyBindings = std::map<std::uint16_t, std::uint16_t>;

// Binds the key named ("Ctrl-K") to the action named ("delete-line"); throws
// std::invalid_argument saying which name is not known.
void bindKey(KeyBindings& bindings, const std::string& key, const std::string& action);

// Another editor's habits, by its name ("nano"); throws std::invalid_argument
// for a name ched has no such keys for.
KeyBindings presetKeys(const std::string& editor);

// The help page of the keys: a heading, then each action with its keys (its
// own and those bound to it) and what it does, in columns as many as fit the
// width; an action with no key at all is left out.
std::vector<std::string> keysPage(const KeyBindings& bindings, int width);

// What a key that does nothing at the key loop is told with: the keys that do
// what other editors do with it ("Ctrl-X: F9 saves and ends, F4 quits"), or
// where the keys are listed; nothing for a key that does something here.
std::optional<std::string> noActionNote(std::uint16_t key);

}  // namespace launch
