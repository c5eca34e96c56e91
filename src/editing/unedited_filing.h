#pragma once
// What the editor files for a text nobody edited: its own session run on the
// text with F9 as the only key, as ched would receive the text back.
#include <memory>
#include <optional>
#include <string>

#include "pc/pc.h"
#include "startup/invocation.h"

namespace editing {

class UneditedFiling {
public:
    explicit UneditedFiling(const editor::SessionArgs& args);
    // The filed text without its ^Z padding; nothing when it does not fit the editor.
    std::optional<std::string> operator()(const std::string& text);

private:
    editor::SessionArgs args_;
    std::unique_ptr<pc::Pc> machine_;
};

}  // namespace editing
