/*
 * Checks that a reloaded image reads as the filed one: filedLines joins records into lines, and
 * lineNotAsFiled compares the two lists pair by pair, reporting the first mismatch or a count
 * difference as a message.
 */
#include "saved_checks/filed_lines.h"

#include <algorithm>

#include "text/text_conversion.h"

namespace saved_checks {

std::vector<FiledLine> filedLines(const origins::Image& image) {
    std::vector<FiledLine> lines;
    bool goesOn = false;
    for (const origins::ImageRecord& r : image) {
        std::string filed = text::filedRecord(r.bytes);
        // The CR LF is dropped, so records joined into one line hold no line ends inside.
        if (filed.ends_with("\r\n")) filed.resize(filed.size() - 2);
        if (!goesOn) lines.emplace_back();
        lines.back().text += filed;
        ++lines.back().records;
        // A record not ending at lineEnd carries its line on, so the next record appends to it.
        goesOn = r.end != pc::RecordEnd::lineEnd;
    }
    while (!lines.empty() && lines.back().text.empty()) lines.pop_back();
    return lines;
}

namespace {

std::string withoutBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

bool readsAs(const FiledLine& filed, const FiledLine& reloaded) {
    // With more than one record on either side, spaces are removed first: "ab cd" filed in two
    // records matches "abcd".
    if (filed.records > 1 || reloaded.records > 1) return withoutBlanks(filed.text) == withoutBlanks(reloaded.text);
    return filed.text == reloaded.text;
}

// A line as a message shows it: bytes that are no printable ASCII as \\xNN.
std::string shown(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so a text holding "\x1A" literally shows apart from
        // the byte 0x1A.
        if (byte >= 0x20 && byte < 0x7F && c != '\\')
            out += c;
        else
            out += std::string("\\x") + hex[byte >> 4] + hex[byte & 0xF];
    }
    return out + "\"";
}

}  // namespace

std::optional<std::string> lineNotAsFiled(const origins::Image& filed, const origins::Image& reloaded) {
    const std::vector<FiledLine> expected = filedLines(filed), saved = filedLines(reloaded);
    const std::size_t common = std::min(expected.size(), saved.size());
    for (std::size_t i = 0; i < common; ++i)
        if (!readsAs(expected[i], saved[i]))
            return "line " + std::to_string(i + 1) + ": filed " + shown(expected[i].text) + " in " +
                   std::to_string(expected[i].records) + " records, saved " + shown(saved[i].text) + " in " +
                   std::to_string(saved[i].records);
    // The counts are compared only after every shared line has matched.
    if (expected.size() != saved.size())
        return std::to_string(expected.size()) + " lines filed, " + std::to_string(saved.size()) + " saved";
    return std::nullopt;
}

}  // namespace saved_checks
