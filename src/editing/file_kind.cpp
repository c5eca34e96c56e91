/*
 * Decides two editor habits from a file's name alone. Git message names are matched exactly
 * against the bare file name. The comment marker is chosen by the lower-cased extension, and any
 * extension that is not listed falls back to "#".
 */
#include "editing/file_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace editing {

bool isGitMessage(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return name == "COMMIT_EDITMSG" || name == "MERGE_MSG" || name == "TAG_EDITMSG" || name == "SQUASH_MSG";
}

std::string lineCommentFor(const std::filesystem::path& file) {
    static constexpr std::array<std::string_view, 22> slashes{
        ".c",  ".h",   ".cc", ".cpp", ".cxx", ".hpp", ".hh", ".hxx",   ".go",    ".rs",   ".java",
        ".js", ".mjs", ".ts", ".jsx", ".tsx", ".cs",  ".kt", ".swift", ".scala", ".dart", ".proto"};
    static constexpr std::array<std::string_view, 4> dashes{".sql", ".lua", ".hs", ".ada"};
    // The extension is lower-cased, so ".CPP" matches ".cpp"; a file with no extension gives "",
    // which matches neither list and gets "#".
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto among = [&extension](const auto& list) {
        return std::find(list.begin(), list.end(), extension) != list.end();
    };
    if (among(slashes)) return "//";
    if (among(dashes)) return "--";
    return "#";
}

}  // namespace editing
