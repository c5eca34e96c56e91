#include "keyboard/key_stream.h"

#include <algorithm>

#include "keyboard/key_decoder.h"

namespace keyboard {

namespace {
constexpr char esc = 0x1B;
constexpr std::string_view pasteStart = "\x1b[200~", pasteEnd = "\x1b[201~";
constexpr std::string_view mouseStart = "\x1b[<";
constexpr std::size_t longestMouseReport = 24;
// More than the editor's whole text holds: a paste this long is refused whatever
// follows, so no more of it is kept.
constexpr std::size_t pasteKept = 0x10000;
}  // namespace

void KeyStream::feed(std::string_view bytes) {
    pending_.append(bytes);
    decode();
}

void KeyStream::decode() {
    std::size_t at = 0;
    while (at < pending_.size()) {
        if (pasting_) {
            at = takePasted(at);
            if (pasting_) break;
            continue;
        }
        if (skipping_) {
            const char c = pending_[at];
            skipping_ = isParameterByte(c);
            if (skipping_ || isFinalByte(c)) ++at;
            continue;
        }
        if (std::string_view(pending_).substr(at).starts_with(pasteStart)) {
            pasting_ = true;
            at += pasteStart.size();
            continue;
        }
        if (std::string_view(pending_).substr(at).starts_with(mouseStart)) {
            const std::optional<std::size_t> end = takeMouseReport(at);
            if (!end) break;
            if (*end > at) {
                at = *end;
                continue;
            }
        }
        const DecodedKey key = decodeKey(std::string_view(pending_).substr(at));
        if (key.kind == DecodedKey::Kind::partial) break;
        if (key.key) keys_.push_back(*key.key);
        if (key.character != 0) {
            keys_.push_back(characterKeyWord);
            characters_.push_back(key.character);
        }
        skipping_ = key.unfinished;
        at += key.length;
    }
    pending_.erase(0, at);
}

// Moves pasted bytes from at into the paste, up to its end mark when it has
// come (the paste then stands in the keys) or to a possible start of the mark.
std::size_t KeyStream::takePasted(std::size_t at) {
    const std::size_t end = pending_.find(pasteEnd, at);
    if (end == std::string::npos) {
        const std::size_t keep = std::min(pending_.size() - at, pasteEnd.size() - 1);
        addToPaste(std::string_view(pending_).substr(at, pending_.size() - at - keep));
        return pending_.size() - keep;
    }
    addToPaste(std::string_view(pending_).substr(at, end - at));
    pastes_.push_back(std::move(paste_));
    paste_.clear();
    keys_.push_back(pasteKeyWord);
    pasting_ = false;
    return end + pasteEnd.size();
}

// A mouse report at `at`: where it ends once taken; nothing while it may
// still come whole; `at` itself when it is no report (the decoder skips it).
std::optional<std::size_t> KeyStream::takeMouseReport(std::size_t at) {
    const std::string_view rest = std::string_view(pending_).substr(at + mouseStart.size());
    const std::size_t end = rest.find_first_not_of("0123456789;");
    if (end == std::string_view::npos)
        return rest.size() + mouseStart.size() < longestMouseReport ? std::nullopt : std::optional(at);
    MouseReport report;
    int* fields[] = {&report.button, &report.col, &report.row};
    std::size_t field = 0, digits = 0;
    for (const char c : rest.substr(0, end)) {
        if (c == ';') {
            ++field;
            digits = 0;
        } else if (field < 3 && ++digits <= 4) {
            *fields[field] = *fields[field] * 10 + (c - '0');
        }
    }
    if ((rest[end] != 'M' && rest[end] != 'm') || field != 2 || report.row == 0 || report.col == 0) return at;
    --report.row;
    --report.col;
    report.pressed = rest[end] == 'M';
    mice_.push_back(report);
    keys_.push_back(mouseKeyWord);
    return at + mouseStart.size() + end + 1;
}

void KeyStream::addToPaste(std::string_view bytes) {
    paste_.append(bytes.substr(0, pasteKept - std::min(pasteKept, paste_.size())));
}

void KeyStream::timeOut() {
    if (pasting_) {  // the held bytes are not the end mark after all
        addToPaste(pending_);
        pending_.clear();
        return;
    }
    while (!pending_.empty()) {
        if (pending_[0] != esc || (pending_.size() > 1 && pending_[1] != esc)) {
            pending_.clear();
            return;
        }
        keys_.push_back(escKeyWord);
        pending_.erase(0, 1);
        decode();
    }
}

std::uint16_t KeyStream::takeKey() {
    const std::uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
}

std::string KeyStream::takePaste() {
    std::string paste = std::move(pastes_.front());
    pastes_.pop_front();
    return paste;
}

MouseReport KeyStream::takeMouse() {
    const MouseReport report = mice_.front();
    mice_.pop_front();
    return report;
}

char32_t KeyStream::takeCharacter() {
    const char32_t c = characters_.front();
    characters_.pop_front();
    return c;
}

}  // namespace keyboard
