/*
 * Loads libgit2 at run time, on the first call that needs it, and offers its buffer line diff and
 * three-way file merge as lineDiff and mergeFile. GitLibrary is a function-local static, so it is
 * built once; its constructor opens the library, looks up three functions and the init function,
 * and keeps a message when any step fails. After a failed load, get() throws MergeUnavailable with
 * that message on every call, and nothing retries the load. lineDiff gathers hunks through the
 * takeHunk callback, and mergeFile copies the merged text out before libgit2's buffer is freed.
 */
#include "merging/git_library.h"

#include <dlfcn.h>
#include <git2.h>

namespace merging {

namespace {

class GitLibrary {
public:
    static const GitLibrary& get() {
        static const GitLibrary library;
        // handle_ is set only when every lookup and init() succeeded, so a null handle means the
        // load failed.
        if (!library.handle_) throw MergeUnavailable{library.missing_};
        return library;
    }

    decltype(&git_diff_buffers) diffBuffers = nullptr;
    decltype(&git_merge_file) mergeFile = nullptr;
    decltype(&git_merge_file_result_free) freeResult = nullptr;

private:
    GitLibrary() {
        // RTLD_NOW resolves every symbol while loading, so a missing dependency fails here and not
        // at a later call.
        void* handle = ::dlopen(CHED_LIBGIT2, RTLD_NOW | RTLD_LOCAL);
        const auto init =
            handle ? reinterpret_cast<decltype(&git_libgit2_init)>(::dlsym(handle, "git_libgit2_init")) : nullptr;
        if (handle) {
            diffBuffers = reinterpret_cast<decltype(diffBuffers)>(::dlsym(handle, "git_diff_buffers"));
            mergeFile = reinterpret_cast<decltype(mergeFile)>(::dlsym(handle, "git_merge_file"));
            freeResult = reinterpret_cast<decltype(freeResult)>(::dlsym(handle, "git_merge_file_result_free"));
        }
        // Short-circuit order means init() runs only when all three functions were found.
        if (!init || !diffBuffers || !mergeFile || !freeResult || init() < 0) {
            missing_ = std::string("merging needs ") + CHED_LIBGIT2 + ", which could not be loaded";
            return;
        }
        // The handle is never closed, so the function pointers stay valid for the rest of the
        // process.
        handle_ = handle;  // kept loaded until ched ends
    }

    void* handle_ = nullptr;
    std::string missing_;
};

int takeHunk(const git_diff_delta*, const git_diff_hunk* hunk, void* payload) {
    // An empty side's start names the line before it.
    const auto begin = [](int start, int lines) { return static_cast<std::size_t>(lines == 0 ? start : start - 1); };
    static_cast<std::vector<Hunk>*>(payload)->push_back(
        {begin(hunk->old_start, hunk->old_lines), static_cast<std::size_t>(hunk->old_lines),
         begin(hunk->new_start, hunk->new_lines), static_cast<std::size_t>(hunk->new_lines)});
    return 0;
}

}  // namespace

std::vector<Hunk> lineDiff(std::string_view from, std::string_view to) {
    const GitLibrary& git = GitLibrary::get();
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    // FORCE_TEXT diffs binary-looking bytes by line anyway, and zero context and interhunk lines
    // keep each hunk to changed lines alone.
    options.flags = GIT_DIFF_FORCE_TEXT | GIT_DIFF_MINIMAL;
    options.context_lines = 0;
    options.interhunk_lines = 0;
    std::vector<Hunk> hunks;
    if (git.diffBuffers(from.data(), from.size(), nullptr, to.data(), to.size(), nullptr, &options, nullptr, nullptr,
                        takeHunk, nullptr, &hunks) < 0)
        throw MergeUnavailable{"the line diff failed"};
    return hunks;
}

FileMerge mergeFile(std::string_view base, std::string_view ours, std::string_view theirs) {
    const GitLibrary& git = GitLibrary::get();
    const auto input = [](std::string_view text) {
        git_merge_file_input in = GIT_MERGE_FILE_INPUT_INIT;
        in.ptr = text.data();
        in.size = text.size();
        return in;
    };
    const git_merge_file_input b = input(base), o = input(ours), t = input(theirs);
    git_merge_file_options options = GIT_MERGE_FILE_OPTIONS_INIT;
    options.flags = GIT_MERGE_FILE_DIFF_MINIMAL;
    git_merge_file_result result{};
    if (git.mergeFile(&result, &b, &o, &t, &options) < 0) throw MergeUnavailable{"the merge failed"};
    // The text is copied by len, a null ptr counts as empty, and the copy is made before
    // freeResult releases the buffer.
    FileMerge merged{result.automergeable != 0, std::string(result.ptr ? result.ptr : "", result.len)};
    git.freeResult(&result);
    return merged;
}

}  // namespace merging
