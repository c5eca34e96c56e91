#pragma once
// What a file's name says of what it holds, where an editor's habits differ
// with it: the text that begins a line comment.
#include <filesystem>
#include <string>

namespace editing {

// "#" for shell, Python, Makefiles, TOML, YAML and configuration files (and
// any file not known), "//" for C, C++, Go, Rust, Java and JavaScript, "--"
// for SQL, Lua and Haskell.
std::string lineCommentFor(const std::filesystem::path& file);

// A message git asks to be written (a commit's, a merge's, a tag's), whose
// lines git's habits keep to 72 columns; not an interactive rebase's list.
bool isGitMessage(const std::filesystem::path& file);

}  // namespace editing
