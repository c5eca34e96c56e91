#pragma once
// The file being edited, section by section: for each section the bytes it
// holds now (the file's own until the section is left with edits, then the
// bytes F9 would have saved for it), the bytes it held at the latest save,
// and its undo history, kept while the user is elsewhere. The file's text is
// the sections' bytes put together.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/edit_session.h"
#include "editing/sections.h"
#include "editing/whole_text.h"
#include "launch/undo_history.h"
#include "origins/kept_lines.h"
#include "staging/text_form.h"

namespace editing {

class SectionedFile {
public:
    // fileBytes and whole (its staged text) must outlive this.
    SectionedFile(const std::string& fileBytes, const staging::StagedText& whole, std::vector<SectionBounds> bounds);

    std::size_t count() const { return sections_.size(); }
    // Whether the file has that section.
    bool has(SectionIndex section) const { return section.value < sections_.size(); }
    launch::UndoHistory& history(SectionIndex section) { return sections_[section.value].history; }
    // The section's text in the editor's form, cut from the whole file's once (a file of
    // one section uses the whole file's own).
    const staging::StagedText& staged(SectionIndex section);
    // The section's bytes as the file had them when it was read.
    std::string_view original(SectionIndex section) const;
    // The bytes the section holds now.
    std::string bytesNow(SectionIndex section) const;

    // Keeps the text the section holds now.
    void keep(SectionIndex section, origins::SavedText text);
    // Keeps what F9 would save of the section now, its history's keys given to
    // the edit that holds it; false when the editor did not file the text.
    bool keepAsFiled(SectionIndex section, const EditSession& edit);
    // The file's text: every section's now, with `current` for the section
    // given, and which of its lines are the file's as read. Its parts are the
    // sections' own bytes: it holds while this and `current` stand unchanged.
    WholeText wholeWith(SectionIndex section, const origins::SavedText& current) const;
    // The file's text as it was read or, once saved, as it was saved.
    origins::SavedText asSaved() const;
    // The file's text was saved, the section given holding `current`.
    void markSaved(SectionIndex section, origins::SavedText current);
    // True when a section other than the one given holds bytes other than at the latest save.
    bool othersChanged(SectionIndex section) const;

    // The section that holds the file line (1-based; past the end, the last).
    SectionIndex sectionOfLine(std::size_t line) const;
    // The same, section `current` holding currentLines lines now, and the
    // line's number within its section.
    struct LinePlace {
        SectionIndex section;
        std::size_t line;
    };
    LinePlace placeOfLine(std::size_t line, SectionIndex current, std::size_t currentLines) const;
    // How many lines the file holds, section `current` holding currentLines now.
    std::size_t totalLines(SectionIndex current, std::size_t currentLines) const;
    // The file line the section's first line is now, 1-based.
    std::size_t firstLineOf(SectionIndex section) const;
    // Where the section stands, for the title: "lines 1-600 of 2,000".
    std::string where(SectionIndex section) const;

private:
    // The file's text, each section's given by `text`.
    template <class SectionText>
    WholeText whole(SectionText text) const;

    struct Section {
        SectionBounds bounds;
        std::size_t readLines;                     // file lines it held as read
        std::size_t lines;                         // file lines it holds now
        std::optional<origins::SavedText> now;     // its text, once it differs from the file's
        std::optional<origins::SavedText> atSave;  // its text at the latest save, when it differs from the file's
        std::optional<staging::StagedText> staged;
        launch::UndoHistory history;
    };

    const std::string& fileBytes_;
    const staging::StagedText& whole_;
    std::vector<Section> sections_;
};

// The number with a comma between each three digits: 2,000.
std::string withCommas(long long n);

}  // namespace editing
