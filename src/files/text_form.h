#pragma once
// The file's text in the form the editor works in (code page 437, CR LF line
// ends) and back in the file's own form.
#include <optional>
#include <string>

namespace app {

enum class LineEnds { lf, crlf };
enum class Encoding { cp437, utf8, automatic };

struct StagedText {
    std::string bytes;  // code page 437, CR LF line ends
    LineEnds lineEnds = LineEnds::lf;
    bool utf8 = false;  // saved back as UTF-8
};

// Converts a file's bytes for the editor. A file with a NUL, or (unless told to
// take its bytes as they are) with characters code page 437 has not, is refused
// with a HostFileError. A text with no characters beyond ASCII is saved as UTF-8
// when utf8Locale says the user types UTF-8.
StagedText stageText(const std::string& name, const std::string& fileBytes, bool exists, Encoding encoding,
                     std::optional<LineEnds> eol, bool utf8Locale);

// Bytes of the file in the editor's form: code page 437 (when the file is
// UTF-8), and CR LF for every line end.
std::string editorForm(const std::string& fileBytes, const StagedText& staged);

// UTF-8 text in code page 437; nothing when it is not UTF-8 or holds a
// character code page 437 has not.
std::optional<std::string> cp437FromUtf8(const std::string& text);

// Bytes the editor filed (no padding) in the file's form: its line ends and characters.
std::string fileForm(const std::string& filed, const StagedText& staged);

}  // namespace app
