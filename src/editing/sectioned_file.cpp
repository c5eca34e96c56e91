/*
 * Holds one file's bytes as read, split into sections by their bounds. Each section keeps a lazily
 * made staged copy, its current text if it differs from the original, its text at the latest save,
 * its line count and its undo history. keep and markSaved update the current and saved texts.
 * whole() joins the sections, using a chooser for each, into the text to save (wholeWith) or the
 * text as last saved (asSaved). The line functions map file line numbers to sections using the
 * kept line counts.
 */
#include "editing/sectioned_file.h"

#include <algorithm>

namespace editing {

SectionedFile::SectionedFile(const std::string& fileBytes, const staging::StagedText& whole,
                             std::vector<SectionBounds> bounds)
    : fileBytes_(fileBytes), whole_(whole) {
    sections_.reserve(bounds.size());
    for (const SectionBounds& b : bounds) {
        // Both the line count and the read line count start as the section's lines as read.
        const std::size_t read = linesOf(whole, b);
        sections_.push_back({b, read, read, {}, {}, {}, {}});
    }
}

const staging::StagedText& SectionedFile::staged(SectionIndex section) {
    Section& s = sections_[section.value];
    // For a single section, when the whole text holds its bytes, the whole text itself is
    // returned.
    if (sections_.size() == 1 && whole_.holdsBytes()) return whole_;  // the whole file's own: no copy of it
    // The part is made on first use and then reused.
    if (!s.staged) s.staged = whole_.part(s.bounds.firstPiece, s.bounds.endPiece, fileBytes_);
    return *s.staged;
}

std::string_view SectionedFile::original(SectionIndex section) const {
    return sectionBytes(fileBytes_, whole_, sections_[section.value].bounds);
}

std::string SectionedFile::bytesNow(SectionIndex section) const {
    return sections_[section.value].now ? sections_[section.value].now->bytes : std::string(original(section));
}

void SectionedFile::keep(SectionIndex section, origins::SavedText text) {
    Section& s = sections_[section.value];
    s.lines = origins::lineCount(text.bytes);
    // A text equal to the original drops now, so a section edited back to its original counts as
    // unchanged.
    if (text.bytes == original(section))
        s.now.reset();
    else
        s.now = std::move(text);
}

bool SectionedFile::keepAsFiled(SectionIndex section, const EditSession& edit) {
    const launch::UndoHistory& history = sections_[section.value].history;
    if (history.keys().empty()) return true;  // nothing typed: the section holds what it held
    std::optional<origins::SavedText> text = edit.savedByF9Now(history, original(section));
    // When the editor did not file, false is returned and the section's kept text stays.
    if (text) keep(section, std::move(*text));
    return text.has_value();
}

// Each section's text, its kept lines counted in the whole file's lines:
// text(i) gives the section's text, or nothing for its bytes as read, which
// are the file's own.
template <class SectionText>
WholeText SectionedFile::whole(SectionText text) const {
    WholeText all;
    all.bytes.parts.reserve(sections_.size());
    std::size_t lines = 0, fileLines = 0;  // before section i, in the text and in the file as read
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (const origins::SavedText* own = text(SectionIndex{i})) {
            all.bytes.parts.emplace_back(own->bytes);
            all.kept.append(own->kept, lines, fileLines);
            lines += origins::lineCount(own->bytes);
        } else {
            all.bytes.parts.push_back(original(SectionIndex{i}));
            all.kept.append(origins::KeptLines::all(s.readLines), lines, fileLines);
            lines += s.readLines;
        }
        fileLines += s.readLines;
    }
    return all;
}

WholeText SectionedFile::wholeWith(SectionIndex section, const origins::SavedText& current) const {
    return whole([&](SectionIndex i) -> const origins::SavedText* {
        // The given section uses current; the others use their kept text, or their original bytes.
        return i == section ? &current : sections_[i.value].now ? &*sections_[i.value].now : nullptr;
    });
}

origins::SavedText SectionedFile::asSaved() const {
    // Sections with no saved text give their original bytes.
    return whole([&](SectionIndex i) { return sections_[i.value].atSave ? &*sections_[i.value].atSave : nullptr; })
        .joined();
}

void SectionedFile::markSaved(SectionIndex section, origins::SavedText current) {
    keep(section, std::move(current));
    for (Section& s : sections_) s.atSave = s.now;
}

bool SectionedFile::othersChanged(SectionIndex section) const {
    const auto bytesOf = [](const std::optional<origins::SavedText>& text) {
        return text ? std::optional(std::string_view(text->bytes)) : std::nullopt;
    };
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (i != section.value && bytesOf(sections_[i].now) != bytesOf(sections_[i].atSave)) return true;
    return false;
}

SectionIndex SectionedFile::sectionOfLine(std::size_t line) const {
    // An index past the end means that no section takes currentLines in place of its kept count.
    return placeOfLine(line, SectionIndex{sections_.size()}, 0).section;  // no section holds other lines than it kept
}

SectionedFile::LinePlace SectionedFile::placeOfLine(std::size_t line, SectionIndex current,
                                                    std::size_t currentLines) const {
    std::size_t first = 1;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const std::size_t lines = i == current.value ? currentLines : sections_[i].lines;
        if (line < first + lines || i + 1 == sections_.size()) return {SectionIndex{i}, line - first + 1};
        first += lines;
    }
    // Reached only when there are no sections.
    return {SectionIndex{0}, 1};
}

std::size_t SectionedFile::totalLines(SectionIndex current, std::size_t currentLines) const {
    std::size_t total = 0;
    for (std::size_t i = 0; i < sections_.size(); ++i) total += i == current.value ? currentLines : sections_[i].lines;
    return total;
}

std::size_t SectionedFile::firstLineOf(SectionIndex section) const {
    std::size_t first = 1;
    for (std::size_t i = 0; i < section.value; ++i) first += sections_[i].lines;
    return first;
}

std::string SectionedFile::where(SectionIndex section) const {
    std::size_t total = 0;
    for (const Section& s : sections_) total += s.lines;
    const std::size_t first = firstLineOf(section);
    const std::size_t last = first + std::max<std::size_t>(sections_[section.value].lines, 1) - 1;
    return "lines " + withCommas(static_cast<long long>(first)) + "-" + withCommas(static_cast<long long>(last)) +
           " of " + withCommas(static_cast<long long>(total));
}

std::string withCommas(long long n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each group of three digits counted from the right: 1234567 gives
        // "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace editing
