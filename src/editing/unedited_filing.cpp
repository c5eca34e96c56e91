/*
 * Runs the editor on a private machine over a given text, with F9 as the only key, and returns
 * what it files. The text is copied into the data segment at the text buffer with a closing zero.
 * The keyboard holds the script only while KBDT runs. The result word is read as an unsigned
 * length.
 */
#include "editing/unedited_filing.h"

#include <cstring>

#include "console/console.h"
#include "console/key_words.h"
#include "key_loop/key_loop.h"
#include "launch/key_script.h"
#include "pc/loader.h"
#include "startup/file_loading.h"

namespace editing {

namespace {
constexpr std::uint16_t fileKey = console::keys::f9;
}

UneditedFiling::UneditedFiling(const editor::SessionArgs& args) : args_(args), machine_(std::make_unique<pc::Pc>()) {}

std::optional<std::string> UneditedFiling::operator()(const std::string& text) {
    if (text.size() >= startup::textCapacity - startup::foundRecordSize) return std::nullopt;  // FILII would refuse it
    const pc::DataSegment ds(*machine_, pc::programDataSegment);
    std::memcpy(&ds[startup::textBufferOffset], text.data(), text.size());
    ds[startup::textBufferOffset + static_cast<int>(text.size())] = 0;
    launch::ScriptedKeys keys({fileKey});
    machine_->keyboard.attach(&keys);
    console::Console con(*machine_);
    const std::int16_t result = key_loop::KBDT(ds, con, args_);
    machine_->keyboard.attach(nullptr);
    // A word, as the host reads it: a length up to the buffer's, past 32,767 too.
    if (result == 0 || result == key_loop::bufferTooSmallResult) return std::nullopt;
    // The cast through uint16_t turns a negative int16_t back into its length: -25536 reads as
    // 40000.
    const auto length = static_cast<std::uint16_t>(result);
    return std::string(reinterpret_cast<const char*>(&ds[startup::textBufferOffset]), length);
}

}  // namespace editing
