#include "origins/line_position.h"

namespace origins {

namespace {

// Where the file's lines before `line` end: CR LF, LF and a lone CR each end
// one, as the editor takes them.
std::size_t endOfLinesBefore(const std::string& bytes, int line) {
    std::size_t end = 0;
    for (int n = 1; n < line && end < bytes.size(); ++n) {
        const std::size_t at = bytes.find_first_of("\r\n", end);
        if (at == std::string::npos) return bytes.size();
        end = at + (bytes.compare(at, 2, "\r\n") == 0 ? 2 : 1);
    }
    return end;
}

// The editor's form of the file's first `end` bytes: the staged bytes of the pieces that begin before it.
std::string editorFormBefore(const StagedText& staged, std::size_t end) {
    std::size_t first = 0, count = staged.pieceCount();  // searched for: the first piece from end on
    while (count > 0) {
        const std::size_t half = count / 2;
        if (staged.piece(first + half).begin < end) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return staged.bytes.substr(0, staged.firstByteOf(first));
}

}  // namespace

int editorLineOf(const std::string& fileBytes, const StagedText& staged, int line, UneditedFiling& unedited) {
    const std::size_t end = endOfLinesBefore(fileBytes, line);
    if (end == 0) return 1;
    // What the editor files for those lines alone has one CR LF per editor line.
    const std::optional<std::string> filed = unedited(editorFormBefore(staged, end));
    if (!filed) return line;
    int lines = 0;
    for (std::size_t at = filed->find("\r\n"); at != std::string::npos; at = filed->find("\r\n", at + 2)) ++lines;
    return lines + 1;
}

}  // namespace origins
