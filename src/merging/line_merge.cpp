#include "merging/line_merge.h"

#include <algorithm>
#include <unordered_map>

namespace merging {

namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
    const std::vector<std::size_t> starts = origins::lineStarts(text);
    std::vector<std::string_view> lines;
    lines.reserve(starts.size() - 1);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        lines.push_back(text.substr(starts[i], starts[i + 1] - starts[i]));
    return lines;
}

bool endsLine(std::string_view line) { return !line.empty() && (line.back() == '\n' || line.back() == '\r'); }

// Each line of the three texts as one short token line that libgit2 compares:
// f12 for the file's line 12 as read, c7 for the seventh distinct text of a
// line not known for the file's (so that the same change made on both sides
// is one change). The tokens know their lines' bytes again.
class Tokens {
public:
    std::string fileLine(std::size_t line, std::string_view bytes) { return named("f" + std::to_string(line), bytes); }
    std::string content(std::string_view bytes) {
        const auto [at, added] = contents_.try_emplace(bytes, contents_.size());
        return named("c" + std::to_string(at->second), bytes);
    }
    std::string_view bytesOf(const std::string& token) const { return bytes_.at(token); }

private:
    std::string named(std::string token, std::string_view bytes) {
        bytes_.try_emplace(token, bytes);
        return token;
    }

    std::unordered_map<std::string_view, std::size_t> contents_;
    std::unordered_map<std::string, std::string_view> bytes_;
};

std::string joined(const std::vector<std::string>& tokens) {
    std::string text;
    for (const std::string& token : tokens) text += token + '\n';
    return text;
}

// A side whose kept lines are the file's: those by their place, the rest by their bytes.
std::vector<std::string> knownTokens(const std::vector<std::string_view>& lines, const origins::KeptLines& kept,
                                     Tokens& tokens) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::size_t> fileLine = kept.fileLineOf(i);
        out.push_back(fileLine ? tokens.fileLine(*fileLine, lines[i]) : tokens.content(lines[i]));
    }
    return out;
}

// The file as it is now: a line the diff with the base leaves as it was is
// the base's line; any other is told by its bytes.
std::vector<std::string> theirTokens(const std::vector<std::string_view>& baseLines,
                                     const std::vector<std::string>& baseTokens,
                                     const std::vector<std::string_view>& lines, Tokens& tokens) {
    std::vector<std::string> before, after;
    for (std::string_view line : baseLines) before.push_back(tokens.content(line));
    for (std::string_view line : lines) after.push_back(tokens.content(line));
    std::vector<std::string> out;
    std::size_t base = 0;
    const auto same = [&](std::size_t upTo) {
        for (; out.size() < upTo; ++base) out.push_back(baseTokens[base]);
    };
    for (const Hunk& h : lineDiff(joined(before), joined(after))) {
        same(h.newBegin);
        for (std::size_t j = h.newBegin; j < h.newBegin + h.newCount; ++j) out.push_back(after[j]);
        base = h.oldBegin + h.oldCount;
    }
    same(lines.size());
    return out;
}

// Where each of the user's changes that meets or touches another program's begins in the user's text.
std::vector<std::size_t> conflictLines(const std::string& base, const std::string& ours, const std::string& theirs) {
    const std::vector<Hunk> mine = lineDiff(base, ours), other = lineDiff(base, theirs);
    std::vector<std::size_t> lines;
    for (const Hunk& m : mine)
        for (const Hunk& t : other)
            if (m.oldBegin <= t.oldBegin + t.oldCount && t.oldBegin <= m.oldBegin + m.oldCount) {
                lines.push_back(m.newBegin + 1);
                break;
            }
    return lines;
}

std::size_t markersIn(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find("<<<<<<<", at)) != std::string_view::npos; at += 7)
        count += at == 0 || text[at - 1] == '\n';
    return count;
}

}  // namespace

LineMerge mergeLines(const origins::SavedText& base, const origins::SavedText& ours, std::string_view theirs) {
    Tokens tokens;
    const std::vector<std::string_view> baseLines = linesOf(base.bytes), ourLines = linesOf(ours.bytes),
                                        theirLines = linesOf(theirs);
    const std::vector<std::string> baseTokens = knownTokens(baseLines, base.kept, tokens);
    const std::string b = joined(baseTokens), o = joined(knownTokens(ourLines, ours.kept, tokens)),
                      t = joined(theirTokens(baseLines, baseTokens, theirLines, tokens));
    const FileMerge merge = mergeFile(b, o, t);
    LineMerge result;
    if (merge.clean) {
        std::string merged;
        std::size_t start = 0;
        for (std::size_t end; (end = merge.text.find('\n', start)) != std::string::npos; start = end + 1) {
            // A line without a line end goes last, or the merge would join it to the next.
            if (!merged.empty() && !endsLine(merged)) break;
            merged += tokens.bytesOf(merge.text.substr(start, end - start));
        }
        if (start == merge.text.size()) {
            result.merged = std::move(merged);
            result.oursToMerged = lineDiff(o, merge.text);
            return result;
        }
    }
    result.conflictLines = conflictLines(b, o, t);
    result.conflicts = std::max<std::size_t>({markersIn(merge.text), result.conflictLines.size(), 1});
    return result;
}

std::size_t LineMerge::mergedLineOf(std::size_t oursLine) const {
    std::ptrdiff_t shift = 0;
    for (const Hunk& h : oursToMerged) {
        if (oursLine < h.oldBegin) break;
        if (oursLine < h.oldBegin + h.oldCount) return h.newBegin + std::min(oursLine - h.oldBegin, h.newCount);
        shift =
            static_cast<std::ptrdiff_t>(h.newBegin + h.newCount) - static_cast<std::ptrdiff_t>(h.oldBegin + h.oldCount);
    }
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(oursLine) + shift);
}

}  // namespace merging
