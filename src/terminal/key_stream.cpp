/*
 * Turns terminal bytes into key words: feed decodes what it can and keeps an incomplete sequence
 * pending, and timeOut settles what is left.
 */
#include "terminal/key_stream.h"

#include "terminal/key_decoder.h"

namespace app {

namespace {
constexpr char esc = 0x1B;
}  // namespace

void KeyStream::feed(std::string_view bytes) {
    pending_.append(bytes);
    decode();
}

void KeyStream::decode() {
    std::size_t at = 0;
    while (at < pending_.size()) {
        if (skipping_) {
            const char c = pending_[at];
            skipping_ = isParameterByte(c);
            // While skipping an unfinished sequence, parameter bytes and one final byte are
            // dropped, and any other byte ends skipping and is decoded next.
            if (skipping_ || isFinalByte(c)) ++at;
            continue;
        }
        const DecodedKey key = decodeKey(std::string_view(pending_).substr(at));
        if (key.kind == DecodedKey::Kind::partial) break;
        if (key.key) keys_.push_back(*key.key);
        if (key.refused) ++refused_;
        skipping_ = key.unfinished;
        at += key.length;
    }
    pending_.erase(0, at);
}

void KeyStream::timeOut() {
    while (!pending_.empty()) {
        // Only a leading ESC, alone or followed by another ESC, becomes an Esc key; for example,
        // ESC ESC [ A yields Esc, then decodes ESC [ A. Anything else still pending is dropped.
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

int KeyStream::takeRefused() {
    const int n = refused_;
    refused_ = 0;
    return n;
}

}  // namespace app
