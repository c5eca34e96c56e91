/*
 * Moves a real file between the host and the editor's form. checkEditable refuses unusable paths
 * before anything is read; stageText reads the bytes, settles the line ends, converts UTF-8 to
 * code page 437 with iconv and makes every line end CR LF. unstageText undoes those steps from the
 * flags stageText recorded in StagedText. saveAtomically writes through a hidden temporary file in
 * the target's directory and renames it over the target, and statusMessage turns an editor status
 * number into words.
 */
#include "app/host_file.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace app {

namespace fs = std::filesystem;

namespace {

// Converts between character sets with iconv; nothing when a character has no
// place in the target set or the input is not valid in the source set.
std::optional<std::string> convert(const std::string& text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw HostFileError{std::string("cannot convert from ") + from + " to " + to};
    // Four bytes per input byte plus slack: a code page 437 byte becomes at most three UTF-8
    // bytes, so a single iconv call has room for the conversions made here.
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &outAt, &outLeft);
    iconv_close(cd);
    // Any failure, an unmappable or invalid sequence or one cut short at the end, gives nullopt
    // rather than partial text.
    if (done == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

bool isAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    std::string out;
    std::size_t at = 0;
    // Searching resumes just past each replacement, so text brought in by `to` is never matched
    // again; replaceAll("a\r\nb\n", "\r\n", "\n") gives "a\nb\n".
    for (std::size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) out += text.substr(at, hit - at) + to;
    return out + text.substr(at);
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw HostFileError{file.string() + ": cannot be read"};
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

void checkEditable(const fs::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::exists(file, ec)) {
        if (!fs::is_directory(dir, ec)) throw HostFileError{name + ": no such directory"};
        if (::access(dir.c_str(), W_OK) != 0) throw HostFileError{name + ": the directory cannot be written, so the file cannot be created"};
        return;
    }
    if (!fs::is_regular_file(file, ec)) throw HostFileError{name + ": not an ordinary file"};
    if (::access(file.c_str(), R_OK) != 0) throw HostFileError{name + ": cannot be read (permission denied)"};
    if (::access(file.c_str(), W_OK) != 0) throw HostFileError{name + ": cannot be written (permission denied)"};
    if (::access(dir.c_str(), W_OK) != 0) throw HostFileError{name + ": its directory cannot be written, so it cannot be saved safely"};
}

StagedText stageText(const fs::path& file, Encoding encoding, std::optional<LineEnds> eol) {
    StagedText staged;
    std::error_code ec;
    staged.exists = fs::exists(file, ec);
    std::string bytes = staged.exists ? readAll(file) : std::string();
    // A single CR LF anywhere marks the file as CR LF; a new or empty file is LF unless --eol
    // chose otherwise.
    staged.lineEnds = bytes.find("\r\n") != std::string::npos ? LineEnds::crlf : LineEnds::lf;
    if (eol) staged.lineEnds = *eol;
    // Converting UTF-8 to UTF-8 serves only as a validity check.
    const bool validUtf8 = convert(bytes, "UTF-8", "UTF-8").has_value();
    // Automatic mode converts only text that has non-ASCII bytes and is valid UTF-8; pure ASCII
    // and other bytes pass unchanged, while an explicit utf8 demands valid UTF-8.
    if (encoding == Encoding::utf8 || (encoding == Encoding::automatic && !isAscii(bytes) && validUtf8)) {
        if (!validUtf8) throw HostFileError{file.string() + ": not valid UTF-8 (use --encoding cp437 to edit its bytes)"};
        auto cp437 = convert(bytes, "CP437", "UTF-8");
        if (!cp437)
            throw HostFileError{file.string() + ": holds characters that code page 437 cannot show; "
                                                "left untouched (use --encoding cp437 to edit its bytes)"};
        bytes = *cp437;
        staged.convertedFromUtf8 = true;
    }
    // Collapsing CR LF to LF first keeps existing CR LFs from becoming CR CR LF: "a\r\nb\n"
    // becomes "a\nb\n", then "a\r\nb\r\n".
    staged.bytes = replaceAll(replaceAll(bytes, "\r\n", "\n"), "\n", "\r\n");
    return staged;
}

std::string unstageText(const std::string& filed, const StagedText& staged) {
    std::string text = filed;
    while (!text.empty() && text.back() == 0x1A) text.pop_back();
    // Only an LF file gets its CR LFs turned back; a CR LF file keeps the editor's line ends as
    // filed.
    if (staged.lineEnds == LineEnds::lf) text = replaceAll(text, "\r\n", "\n");
    if (staged.convertedFromUtf8) {
        auto utf8 = convert(text, "UTF-8", "CP437");
        if (!utf8) throw HostFileError{"the edited text cannot be converted back to UTF-8"};
        text = *utf8;
    }
    return text;
}

void saveAtomically(const fs::path& target, const std::string& bytes, const std::optional<fs::path>& permissionsFrom) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string hiddenName = ".";
    hiddenName += target.filename().string();
    hiddenName += ".ched-XXXXXX";
    std::string temporary = (dir / hiddenName).string();
    // The temporary sits in the target's own directory so the rename below stays within one file
    // system; mkstemp fills in the XXXXXX in place.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) throw HostFileError{target.string() + ": cannot write beside it (" + std::strerror(errno) + ")"};
    struct stat original {};
    mode_t mode = 0;
    // With a file to copy from, all its permission bits are kept, setuid, setgid and sticky
    // included.
    if (permissionsFrom && ::stat(permissionsFrom->c_str(), &original) == 0) {
        mode = original.st_mode & 07777;
        if (::fchown(fd, original.st_uid, original.st_gid) != 0) {}  // keeping the owner is best effort
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put back at once; under
        // a mask of 022 a new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // A short write counts as a failure, and fsync comes before the rename so the name never
    // points at unflushed data.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                         ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // On any failure the temporary is removed and the target is left as it was; errno is read
    // before unlink can change it.
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        throw HostFileError{target.string() + ": not saved (" + reason + ")"};
    }
}

std::string statusMessage(std::uint16_t status) {
    // The last two digits name the common causes, so 5 and 105 both read as access denied.
    switch (status % 100) {
    case 4: return "the editor had no free file handle";
    case 5: return "access denied";
    case 6: return "too big for the editor (60,456 bytes or more)";
    case 7: return "too big for the editor's buffer in this window";
    case 20: case 23: return "cannot be created";
    default: break;
    }
    if (status == 999) return "the window is invalid (at least 20 x 6, top row 1-20, left column 1-61)";
    // Status 31 is drive A, so 33 is drive C.
    if (status > 30 && status < 60) return "drive " + std::string(1, static_cast<char>('A' + status - 31)) + ": is not valid";
    return "the editor ended with status " + std::to_string(status);
}

}  // namespace app
