#include "files/round_trip.h"

#include <dtl/dtl.hpp>

#include <map>

namespace app {

namespace {

constexpr std::size_t maxDroppedCtrlZ = 128;  // as many as the editor drops when it loads a file

// The file's lines, each with its own line end (CR LF, LF or a lone CR); the
// last one may have none.
std::vector<std::string> fileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r') continue;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        lines.push_back(bytes.substr(start, i + 1 - start));
        start = i + 1;
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

// Filed text cut after every CR LF (a page mark, which has no line end, stays
// with the line after it).
std::vector<std::string> filedLines(const std::string& filed) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = filed.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(filed.substr(start, at + 2 - start));
    if (start < filed.size()) lines.push_back(filed.substr(start));
    return lines;
}

bool endsWithLineEnd(const std::string& text) { return !text.empty() && (text.back() == '\n' || text.back() == '\r'); }

std::string lineEnd(const StagedText& staged) { return staged.lineEnds == LineEnds::lf ? "\n" : "\r\n"; }

}  // namespace

RoundTrip::RoundTrip(const std::string& fileBytes, const StagedText& staged, UneditedFiling& unedited) : staged_(staged) {
    std::string text = fileBytes;
    while (!text.empty() && text.back() == '\x1A' && suffix_.size() < maxDroppedCtrlZ) {
        suffix_ += text.back();
        text.pop_back();
    }
    std::map<std::string, std::string> seen;  // files often repeat lines (blank ones above all)
    // A unit closes once what the editor files for its lines ends in CR LF: lines
    // it files as nothing, and a page mark (filed without a line end), go with
    // the lines after them.
    std::string joined, pending, pendingFiled;
    for (const std::string& line : fileLines(text)) {
        auto [it, fresh] = seen.try_emplace(line);
        if (fresh) it->second = unedited(editorForm(line, staged)).value_or(std::string());
        pending += line;
        pendingFiled += it->second;
        joined += it->second;
        if (!pendingFiled.ends_with("\r\n")) continue;
        units_.push_back({std::move(pending), filedLines(pendingFiled)});
        pending.clear();
        pendingFiled.clear();
    }
    if (!pendingFiled.empty()) units_.push_back({std::move(pending), filedLines(pendingFiled)});
    else if (!units_.empty()) units_.back().original += pending;
    // Where the editor does not file each line on its own (it flows paragraphs,
    // or the text is empty), the whole text is one unit.
    const std::optional<std::string> whole = unedited(editorForm(text, staged));
    if (whole && *whole != joined) units_ = {{text, filedLines(*whole)}};
}

int RoundTrip::editorLines() const {
    int lines = 0;
    for (const Unit& unit : units_) lines += static_cast<int>(unit.filed.size());
    return lines;
}

std::string RoundTrip::restore(const std::string& filed) const {
    std::vector<std::string> before;
    std::vector<std::size_t> unitOf;
    for (std::size_t u = 0; u < units_.size(); ++u) {
        before.insert(before.end(), units_[u].filed.begin(), units_[u].filed.end());
        unitOf.insert(unitOf.end(), units_[u].filed.size(), u);
    }
    dtl::Diff<std::string> diff(before, filedLines(filed));
    diff.compose();
    const auto ses = diff.getSes().getSequence();

    // A unit comes back whole when its filed lines all stand, one after another, in the new text.
    std::vector<std::size_t> common(units_.size(), 0);
    std::vector<long long> lastAt(units_.size(), -2);
    std::vector<bool> whole(units_.size(), true);
    for (std::size_t i = 0; i < ses.size(); ++i) {
        if (ses[i].second.type != dtl::SES_COMMON) continue;
        const std::size_t u = unitOf[static_cast<std::size_t>(ses[i].second.beforeIdx - 1)];
        if (common[u] > 0 && lastAt[u] != static_cast<long long>(i) - 1) whole[u] = false;
        ++common[u];
        lastAt[u] = static_cast<long long>(i);
    }
    for (std::size_t u = 0; u < units_.size(); ++u) whole[u] = whole[u] && common[u] == units_[u].filed.size();

    std::string out, edited;  // edited: filed lines not yet put in the file's form
    bool lastWasEdited = false;
    auto flushEdited = [&] {
        out += fileForm(edited, staged_);
        edited.clear();
    };
    std::vector<bool> placed(units_.size(), false);
    for (const auto& [line, info] : ses) {
        if (info.type == dtl::SES_DELETE) continue;
        if (info.type == dtl::SES_COMMON) {
            const std::size_t u = unitOf[static_cast<std::size_t>(info.beforeIdx - 1)];
            if (whole[u]) {
                if (placed[u]) continue;
                placed[u] = true;
                flushEdited();
                if (!out.empty() && !endsWithLineEnd(out)) out += lineEnd(staged_);  // a last line no longer last
                out += units_[u].original;
                lastWasEdited = false;
                continue;
            }
        }
        if (!out.empty() && !endsWithLineEnd(out) && edited.empty()) out += lineEnd(staged_);
        edited += line;
        lastWasEdited = true;
    }
    flushEdited();
    const bool fileHadLastLineEnd = units_.empty() || endsWithLineEnd(units_.back().original);
    if (lastWasEdited && !fileHadLastLineEnd && out.ends_with(lineEnd(staged_))) out.resize(out.size() - lineEnd(staged_).size());
    return out + suffix_;
}

}  // namespace app
