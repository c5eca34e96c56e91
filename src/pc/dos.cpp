#include "pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <vector>

namespace pc {

namespace fs = std::filesystem;

namespace {

constexpr int firstHandle = 5;  // 0 to 4 are the standard devices
constexpr int handleCount = 20;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path + '\\') {
        if (c != '\\' && c != '/') { part += c; continue; }
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();  // at a drive's root, .. stays there
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    }
    return parts;
}

// The entry of dir whose name equals name but for case, if any.
std::optional<fs::path> findEntry(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    if (fs::exists(dir / name, ec)) return dir / name;
    const std::string wanted = lower(name);
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (lower(entry.path().filename().string()) == wanted) return entry.path();
    }
    return std::nullopt;
}

bool within(const fs::path& root, const fs::path& path) {
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(root, ec), p = fs::weakly_canonical(path, ec);
    auto [rootEnd, unused] = std::mismatch(r.begin(), r.end(), p.begin(), p.end());
    return rootEnd == r.end();
}

// Where a name really leads: the symbolic links of its last part followed, also
// when they dangle. Nothing for links that go round in circles.
std::optional<fs::path> finalTarget(fs::path path) {
    constexpr int maxLinks = 40;
    std::error_code ec;
    for (int links = 0; links < maxLinks; ++links) {
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
        const fs::path link = fs::read_symlink(path, ec);
        if (ec) return std::nullopt;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return std::nullopt;
}

}  // namespace

std::optional<DosCall> dosCallNamed(const std::string& name) {
    static const std::map<std::string, DosCall> names{
        {"open", DosCall::open}, {"read", DosCall::read},          {"create", DosCall::create},
        {"find", DosCall::find}, {"attr", DosCall::attr}, {"freespace", DosCall::freespace}};
    auto it = names.find(name);
    return it == names.end() ? std::nullopt : std::optional(it->second);
}

Dos::~Dos() {
    for (auto [handle, fd] : handles_) ::close(fd);
}

void Dos::mapDrive(char letter, const fs::path& directory) {
    drives_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = directory;
}

void Dos::setCurrentDrive(char letter) {
    currentDrive_ = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

void Dos::call(Registers& r) {
    r.carry = false;
    switch (r.ah()) {
    case 0x02: console_ += static_cast<char>(Registers::lo(r.dx)); break;  // character output
    case 0x19: r.ax = Registers::word(r.ah(), currentDrive_ - 'A'); break;  // get current drive
    case 0x1A: dtaSegment_ = r.ds; dtaOffset_ = r.dx; break;              // set transfer area
    case 0x30: r.ax = 0x0005; r.bx = 0; r.cx = 0; break;                  // version 5.0
    case 0x36: freeDiskSpace(r); break;
    case 0x3C: createFile(r, false); break;
    case 0x3D: openFile(r); break;
    case 0x3E: closeFile(r); break;
    case 0x3F: readFile(r); break;
    case 0x41: deleteFile(r); break;
    case 0x43: getAttributes(r); break;
    case 0x4C: throw ProgramExit{r.al()};                                  // terminate
    case 0x4E: findFirst(r); break;
    case 0x5B: createFile(r, true); break;                                 // create new file
    default: fail(r, dosError::invalidFunction); break;
    }
}

void Dos::fail(Registers& r, std::uint8_t code) const {
    r.carry = true;
    r.ax = code;
}

std::optional<std::uint8_t> Dos::fault(DosCall call) const {
    auto it = faults_.find(call);
    return it == faults_.end() ? std::nullopt : std::optional(it->second);
}

std::string Dos::nameAt(std::uint16_t seg, std::uint16_t off) const {
    std::string name;
    for (std::uint16_t i = 0; i < 128; ++i) {
        const char c = static_cast<char>(memory_.read8(seg, static_cast<std::uint16_t>(off + i)));
        if (c == 0) break;
        name += c;
    }
    return name;
}

// Turns a DOS name into a host path inside its drive's directory. Intermediate
// directories must exist; the last component may be missing (for a create). A
// name that leads out of the drive, through .. or a symbolic link anywhere in it,
// is a path DOS does not know.
Dos::Resolved Dos::resolve(const std::string& name) const {
    char letter = currentDrive_;
    std::string rest = name;
    if (name.size() >= 2 && name[1] == ':') {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        rest = name.substr(2);
    }
    auto drive = drives_.find(letter);
    if (drive == drives_.end()) return {dosError::invalidDrive, {}, false};
    const std::vector<std::string> parts = components(rest);
    fs::path path = drive->second;
    if (parts.empty()) return {0, path, true};
    std::error_code ec;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto dir = findEntry(path, parts[i]);
        if (!dir || !fs::is_directory(*dir, ec)) return {dosError::pathNotFound, {}, false};
        path = *dir;
    }
    if (!within(drive->second, path)) return {dosError::pathNotFound, {}, false};
    const fs::path entry = findEntry(path, parts.back()).value_or(path / parts.back());
    const std::optional<fs::path> target = finalTarget(entry);
    if (!target || !within(drive->second, *target)) return {dosError::pathNotFound, {}, false};
    return {0, entry, fs::exists(entry, ec)};
}

std::uint8_t Dos::attributesOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    std::uint8_t attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= dosAttr::directory;
    if (!S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0) attr |= dosAttr::readOnly;
    if (path.filename().string().starts_with('.')) attr |= dosAttr::hidden;
    return attr;
}

// DL = drive (0 default, 1 = A). AX = 0xFFFF for a drive DOS does not know.
void Dos::freeDiskSpace(Registers& r) const {
    const int number = Registers::lo(r.dx);
    const char letter = number == 0 ? currentDrive_ : static_cast<char>('A' + number - 1);
    auto drive = drives_.find(letter);
    struct statvfs vfs {};
    if (fault(DosCall::freespace) || drive == drives_.end() || ::statvfs(drive->second.c_str(), &vfs) != 0) {
        r.ax = 0xFFFF;
        return;
    }
    constexpr std::uint64_t clusterBytes = 8 * 512;
    r.ax = 8;
    r.cx = 512;
    r.bx = static_cast<std::uint16_t>(std::min<std::uint64_t>(vfs.f_bavail * vfs.f_frsize / clusterBytes, 0xFFFF));
    r.dx = static_cast<std::uint16_t>(std::min<std::uint64_t>(vfs.f_blocks * vfs.f_frsize / clusterBytes, 0xFFFF));
}

int Dos::newHandle(int fd) {
    for (int h = firstHandle; h < handleCount; ++h) {
        if (!handles_.contains(h)) {
            handles_[h] = fd;
            return h;
        }
    }
    ::close(fd);
    return -1;
}

// 3Ch creates or truncates; 5Bh creates only a file that does not exist yet.
void Dos::createFile(Registers& r, bool mustBeNew) {
    if (auto code = fault(DosCall::create)) return fail(r, *code);
    const Resolved file = resolve(nameAt(r.ds, r.dx));
    if (file.error) return fail(r, file.error);
    if (file.exists && mustBeNew) return fail(r, dosError::fileExists);
    if (file.exists && (attributesOf(file.path) & (dosAttr::directory | dosAttr::readOnly)))
        return fail(r, dosError::accessDenied);
    if (handles_.size() >= handleCount - firstHandle) return fail(r, dosError::tooManyOpenFiles);
    const int flags = O_RDWR | O_CREAT | (mustBeNew ? O_EXCL : O_TRUNC);
    const mode_t mode = (r.cx & dosAttr::readOnly) ? 0444 : 0666;
    const int fd = ::open(file.path.c_str(), flags, mode);
    if (fd < 0) return fail(r, errno == EEXIST ? dosError::fileExists : dosError::accessDenied);
    r.ax = static_cast<std::uint16_t>(newHandle(fd));
}

// AL = access: 0 read, 1 write, 2 both.
void Dos::openFile(Registers& r) {
    if (auto code = fault(DosCall::open)) return fail(r, *code);
    const Resolved file = resolve(nameAt(r.ds, r.dx));
    if (file.error) return fail(r, file.error);
    if (!file.exists) return fail(r, dosError::fileNotFound);
    const std::uint8_t attr = attributesOf(file.path);
    const int access = r.al() & 3;
    if ((attr & dosAttr::directory) || (access != 0 && (attr & dosAttr::readOnly)))
        return fail(r, dosError::accessDenied);
    if (handles_.size() >= handleCount - firstHandle) return fail(r, dosError::tooManyOpenFiles);
    const int fd = ::open(file.path.c_str(), access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR);
    if (fd < 0) return fail(r, dosError::accessDenied);
    r.ax = static_cast<std::uint16_t>(newHandle(fd));
}

void Dos::closeFile(Registers& r) {
    auto it = handles_.find(r.bx);
    if (it == handles_.end()) return fail(r, dosError::invalidHandle);
    ::close(it->second);
    handles_.erase(it);
}

// BX handle, CX count, DS:DX buffer; AX = bytes read.
void Dos::readFile(Registers& r) {
    if (auto code = fault(DosCall::read)) return fail(r, *code);
    auto it = handles_.find(r.bx);
    if (it == handles_.end()) return fail(r, dosError::invalidHandle);
    std::vector<std::uint8_t> bytes(r.cx);
    std::size_t n = 0;
    while (n < bytes.size()) {  // the host may hand the bytes over in several pieces
        const ssize_t got = ::read(it->second, bytes.data() + n, bytes.size() - n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(r, dosError::accessDenied);
        if (got == 0) break;
        n += static_cast<std::size_t>(got);
    }
    for (std::size_t i = 0; i < n; ++i) memory_.write8(r.ds, static_cast<std::uint16_t>(r.dx + i), bytes[i]);
    r.ax = static_cast<std::uint16_t>(n);
}

void Dos::deleteFile(Registers& r) const {
    const Resolved file = resolve(nameAt(r.ds, r.dx));
    if (file.error) return fail(r, file.error);
    if (!file.exists) return fail(r, dosError::fileNotFound);
    if (attributesOf(file.path) & (dosAttr::directory | dosAttr::readOnly)) return fail(r, dosError::accessDenied);
    if (::unlink(file.path.c_str()) != 0) fail(r, dosError::accessDenied);
}

// AX = 4300h: CX = the name's attributes.
void Dos::getAttributes(Registers& r) const {
    if (r.al() != 0) return fail(r, dosError::invalidFunction);
    if (auto code = fault(DosCall::attr)) return fail(r, *code);
    const Resolved file = resolve(nameAt(r.ds, r.dx));
    if (file.error) return fail(r, file.error);
    if (!file.exists) return fail(r, dosError::fileNotFound);
    r.cx = attributesOf(file.path);
}

// CX = search attribute: hidden, system and directory entries are found only when
// asked for. Fills the 43-byte transfer area; the size is at bytes 26 to 29.
// Names are matched whole; there are no wildcards.
void Dos::findFirst(Registers& r) const {
    if (auto code = fault(DosCall::find)) return fail(r, *code);
    const Resolved file = resolve(nameAt(r.ds, r.dx));
    if (file.error) return fail(r, file.error);
    if (!file.exists) return fail(r, dosError::fileNotFound);
    const std::uint8_t attr = attributesOf(file.path);
    const std::uint8_t special = dosAttr::hidden | dosAttr::system | dosAttr::directory;
    if ((attr & special & ~r.cx) != 0) return fail(r, dosError::noMoreFiles);
    std::error_code ec;
    const std::uintmax_t size = (attr & dosAttr::directory) ? 0 : fs::file_size(file.path, ec);
    const auto size32 = static_cast<std::uint32_t>(std::min<std::uintmax_t>(ec ? 0 : size, 0xFFFFFFFF));
    auto at = [&](int i) { return static_cast<std::uint16_t>(dtaOffset_ + i); };
    for (int i = 0; i < 43; ++i) memory_.write8(dtaSegment_, at(i), 0);
    memory_.write8(dtaSegment_, at(21), attr);
    memory_.write16(dtaSegment_, at(26), size32 & 0xFFFF);
    memory_.write16(dtaSegment_, at(28), size32 >> 16);
    std::string shown = file.path.filename().string().substr(0, 12);
    std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char c) { return std::toupper(c); });
    for (std::size_t i = 0; i < shown.size(); ++i) memory_.write8(dtaSegment_, at(30 + static_cast<int>(i)), shown[i]);
}

}  // namespace pc
