#pragma once
// A text given as parts, one after another: a big file's text put together
// from the sections that hold it is written, marked and checked part by part,
// never copied whole for it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace disk {

struct TextParts {
    std::vector<std::string_view> parts;

    std::size_t size() const {
        std::size_t n = 0;
        for (const std::string_view part : parts) n += part.size();
        return n;
    }
    std::string joined() const {
        std::string text;
        text.reserve(size());
        for (const std::string_view part : parts) text += part;
        return text;
    }
};

}  // namespace disk
