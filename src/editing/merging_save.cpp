#include "editing/merging_save.h"

#include <algorithm>

namespace editing {

namespace {

struct Outside {
    disk::FileIdentity identity;
    std::string bytes;
};

// The file as another program left it, when it changed since it was read or
// saved and may be merged with: the file the text was read from, still
// writable by the user as it was, and read whole while it stood still.
std::optional<Outside> changedOutside(const disk::OpenedFile& opened, disk::HostIo& io) {
    if (!opened.readOnly.empty() || !opened.identity.exists || opened.readFrom != opened.target) return std::nullopt;
    const disk::FileIdentity now = disk::identityOf(opened.target);
    if (!now.exists || now == opened.identity || !now.sameAccess(opened.identity)) return std::nullopt;
    try {
        std::string bytes = disk::readFile(io, opened.target);
        if (disk::identityOf(opened.target) == now) return Outside{now, std::move(bytes)};
    } catch (const disk::HostFileError&) {}
    return std::nullopt;  // the save refuses it as changed
}

// The file the name the user opened refers to now, when it is another than
// the one read: the links followed again. Only for a file that was read from
// where the name pointed (not a recovered session's copy of another).
std::optional<disk::OpenedFile> nowReferredTo(const disk::OpenedFile& opened) {
    if (!opened.identity.exists || opened.readFrom != opened.target) return std::nullopt;
    const std::filesystem::path now = disk::realTarget(opened.name);
    if (now == opened.target) return std::nullopt;
    disk::OpenedFile there = opened;
    there.target = there.readFrom = now;
    there.readOnly = disk::readOnlyReason(now);
    return there;
}

// Short enough for the message row, where Ctrl-S says it.
std::string conflictReason(const merging::LineMerge& merge) {
    constexpr std::size_t named = 3;
    const std::vector<std::size_t>& lines = merge.conflictLines;
    if (merge.conflicts == 1 && lines.size() == 1)
        return "changed outside on a line you changed: line " + std::to_string(lines.front());
    std::string reason = "changed outside on lines you changed";
    if (merge.conflicts > 1) reason += ": " + std::to_string(merge.conflicts) + " conflicts";
    for (std::size_t i = 0; i < std::min(lines.size(), named); ++i)
        reason += (i ? ", " : merge.conflicts > 1 ? ", at lines " : ": lines ") + std::to_string(lines[i]);
    return reason + (lines.size() > named ? ", ..." : "");
}

// Saves over the file the name refers to, merged where that file changed.
FileSave saveOverReferred(const disk::OpenedFile& opened, const SaveBase& madeFrom, const WholeText& ours,
                          journal::JournalWriter* journal, disk::SessionRescue& rescue, disk::HostIo& io) {
    const auto save = [&](const disk::TextParts& text, const disk::FileIdentity& expected) {
        if (journal) journal->markSaving(text);
        return disk::saveText(opened, text, io, rescue, expected);
    };
    const std::optional<Outside> outside = changedOutside(opened, io);
    if (!outside) return {save(ours.bytes, opened.identity), {}};
    const origins::SavedText base = madeFrom();
    if (outside->bytes == base.bytes) return {save(ours.bytes, outside->identity), {}};
    const origins::SavedText whole = ours.joined();
    merging::LineMerge merge;
    try {
        merge = merging::mergeLines(base, whole, outside->bytes);
    } catch (const merging::MergeUnavailable& e) {
        FileSave refused{save(ours.bytes, opened.identity), {}};
        refused.outcome.reason += std::string(" (") + e.what() + ")";
        return refused;
    }
    if (!merge.merged) {
        if (journal) journal->markSaving(ours.bytes);
        return {{false, rescue.keep(opened.name, whole.bytes, io), conflictReason(merge)}, {}};
    }
    FileSave merged{save({{*merge.merged}}, outside->identity), {}};
    if (merged.outcome.saved) merged.merge = std::move(merge);
    return merged;
}

}  // namespace

FileSave saveOverFile(const disk::OpenedFile& read, const SaveBase& madeFrom, const WholeText& ours,
                      journal::JournalWriter* journal, disk::SessionRescue& rescue, disk::HostIo& io) {
    const std::optional<disk::OpenedFile> moved = nowReferredTo(read);
    const disk::OpenedFile& opened = moved ? *moved : read;
    FileSave saved = saveOverReferred(opened, madeFrom, ours, journal, rescue, io);
    if (moved) saved.nowRefersTo = moved->target;
    return saved;
}

}  // namespace editing
