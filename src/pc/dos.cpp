/*
 * Serves INT 21h by dispatching on AH, over drive letters mapped either to host directories or to
 * in-memory file maps. Each name is read NUL-terminated at DS:DX and resolved case-insensitively
 * within its drive. Each service then checks any injected fault, the resolution error and the
 * attributes before acting. Open files live in handles_ under numbers 5 to 19: memory files carry
 * a read position, and host files a descriptor that is closed on close or destruction. A failure
 * sets carry and puts the DOS error code in AX.
 */
#include "pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>
#include <vector>

namespace pc {

namespace fs = std::filesystem;

namespace {

// Handles run from 5 to 19, so at most 15 files are open. createFile and openFile compare
// handles_.size() against handleCount - firstHandle = 15.
constexpr int firstHandle = 5;  // 0 to 4 are the standard devices
constexpr int handleCount = 20;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

char driveLetter(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

// Splits on either slash, and the appended separator flushes the last part. Empty parts (from
// doubled or leading separators) and "." are dropped. For example, "A\.\B\..\C" gives A, then B,
// then .. removes B, then C, leaving {A, C}.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path + '\\') {
        if (c != '\\' && c != '/') {
            part += c;
            continue;
        }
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
    // The exact spelling is tried first. Otherwise the first entry in iteration order that matches
    // in lower case wins. An unreadable directory yields an end iterator, so nothing is found.
    std::error_code ec;
    if (fs::exists(dir / name, ec)) return dir / name;
    const std::string wanted = lower(name);
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (lower(entry.path().filename().string()) == wanted) return entry.path();
    }
    return std::nullopt;
}

// Compares canonical paths component by component, not as strings. Root /d contains /d/x, but not
// /dx, because "d" and "dx" differ as components.
bool within(const fs::path& root, const fs::path& path) {
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(root, ec), p = fs::weakly_canonical(path, ec);
    auto [rootEnd, unused] = std::mismatch(r.begin(), r.end(), p.begin(), p.end());
    return rootEnd == r.end();
}

// Where a name really leads: the symbolic links of its last part followed, also
// when they dangle. Nothing for links that go round in circles.
std::optional<fs::path> finalTarget(fs::path path) {
    // The cap stops link cycles. A relative link target is taken from the link's own directory.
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

// An unknown name gives nothing.
std::optional<DosCall> dosCallNamed(const std::string& name) {
    static const std::map<std::string, DosCall> names{{"open", DosCall::open},     {"read", DosCall::read},
                                                      {"create", DosCall::create}, {"find", DosCall::find},
                                                      {"attr", DosCall::attr},     {"freespace", DosCall::freespace}};
    auto it = names.find(name);
    return it == names.end() ? std::nullopt : std::optional(it->second);
}

// Memory-drive handles have fd -1, so only host descriptors are closed.
Dos::~Dos() {
    for (const auto& [handle, file] : handles_)
        if (file.fd >= 0) ::close(file.fd);
}

void Dos::mapDrive(char letter, const fs::path& directory) {
    // Mapping a letter to one kind of drive erases the other kind, so resolve never sees both for
    // one letter.
    memoryDrives_.erase(driveLetter(letter));
    drives_[driveLetter(letter)] = directory;
}

void Dos::mapDrive(char letter, MemoryDirectory files) {
    drives_.erase(driveLetter(letter));
    MemoryDirectory& drive = memoryDrives_[driveLetter(letter)];
    drive.clear();
    // Names are stored upper-cased, and resolveInMemory upper-cases too, so lookups ignore case.
    // Names that differ only by case collapse into one, and the later one in map order wins.
    for (auto& [name, bytes] : files) drive[upper(name)] = std::move(bytes);
}

void Dos::setCurrentDrive(char letter) { currentDrive_ = driveLetter(letter); }

void Dos::call(Registers& r) {
    // Carry is cleared first, so each path that does not call fail returns with it clear.
    r.carry = false;
    switch (r.ah()) {
    case 0x02: console_ += static_cast<char>(Registers::lo(r.dx)); break;   // character output
    // AL gets the drive number counted from A = 0: drive C gives 2. AH is kept.
    case 0x19: r.ax = Registers::word(r.ah(), currentDrive_ - 'A'); break;  // get current drive
    case 0x1A:
        dtaSegment_ = r.ds;
        dtaOffset_ = r.dx;
        break;  // set transfer area
    case 0x30:
        // AL = 5 is the major version and AH = 0 the minor.
        r.ax = 0x0005;
        r.bx = 0;
        r.cx = 0;
        break;  // version 5.0
    case 0x36: freeDiskSpace(r); break;
    case 0x3C: createFile(r, false); break;
    case 0x3D: openFile(r); break;
    case 0x3E: closeFile(r); break;
    case 0x3F: readFile(r); break;
    case 0x41: deleteFile(r); break;
    case 0x43: getAttributes(r); break;
    // The throw unwinds the program's entry up to runProgram, which returns the code in AL.
    case 0x4C: throw ProgramExit{r.al()};  // terminate
    case 0x4E: findFirst(r); break;
    case 0x5B: createFile(r, true); break;  // create new file
    default: fail(r, dosError::invalidFunction); break;
    }
}

void Dos::fail(Registers& r, std::uint8_t code) const {
    r.carry = true;
    r.ax = code;
}

// An injected code makes its service fail with that code before it touches any file.
std::optional<std::uint8_t> Dos::fault(DosCall call) const {
    auto it = faults_.find(call);
    return it == faults_.end() ? std::nullopt : std::optional(it->second);
}

std::string Dos::nameAt(std::uint16_t seg, std::uint16_t off) const {
    std::string name;
    // Reads at most 128 bytes, stopping at NUL; a name with no NUL in that span is cut to 128
    // characters. The offset cast wraps at 64 KiB.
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
Dos::Resolved Dos::resolve(const std::string& name) {
    char letter = currentDrive_;
    std::string rest = name;
    // A "X:" prefix picks the drive; otherwise the current drive is used. Memory drives are
    // checked before host ones.
    if (name.size() >= 2 && name[1] == ':') {
        letter = driveLetter(name[0]);
        rest = name.substr(2);
    }
    if (auto files = memoryDrives_.find(letter); files != memoryDrives_.end())
        return resolveInMemory(files->second, rest);
    auto drive = drives_.find(letter);
    if (drive == drives_.end()) return {dosError::invalidDrive, {}, false};
    const std::vector<std::string> parts = components(rest);
    fs::path path = drive->second;
    // A bare root such as "C:" resolves to the drive directory itself, marked as existing.
    if (parts.empty()) return {0, path, true};
    std::error_code ec;
    // Every component but the last must be an existing directory, matched in any case.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto dir = findEntry(path, parts[i]);
        if (!dir || !fs::is_directory(*dir, ec)) return {dosError::pathNotFound, {}, false};
        path = *dir;
    }
    // weakly_canonical follows links in the intermediate directories, so a link that leaves the
    // drive is caught here.
    if (!within(drive->second, path)) return {dosError::pathNotFound, {}, false};
    // An existing entry in any case is used. Otherwise the name is used as given, so that create
    // makes it.
    const fs::path entry = findEntry(path, parts.back()).value_or(path / parts.back());
    const std::optional<fs::path> target = finalTarget(entry);
    // The last component's links are followed even when they dangle, so a create through such a
    // link cannot land outside the drive.
    if (!target || !within(drive->second, *target)) return {dosError::pathNotFound, {}, false};
    // fs::exists follows links, so a dangling link reports false.
    return {0, entry, fs::exists(entry, ec)};
}

// On a memory drive the root is the one directory, and path a file's name in it.
Dos::Resolved Dos::resolveInMemory(MemoryDirectory& files, const std::string& rest) {
    const std::vector<std::string> parts = components(rest);
    // An empty path is the root: its empty path marks it as a directory in attributesOf. More than
    // one component is a path this flat drive cannot hold.
    if (parts.empty()) return {0, {}, true, &files};
    if (parts.size() > 1) return {dosError::pathNotFound, {}, false};
    const std::string name = upper(parts.front());
    return {0, name, files.contains(name), &files};
}

std::uint8_t Dos::attributesOf(const Resolved& file) {
    const fs::path& path = file.path;
    // For a memory drive, the root is a directory and a name starting with '.' is hidden. Host
    // entries use stat, which follows links; a failed stat gives 0.
    if (file.memory) return path.empty() ? dosAttr::directory : path.string().starts_with('.') ? dosAttr::hidden : 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    std::uint8_t attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= dosAttr::directory;
    // A non-directory is read-only only when owner, group and others all lack write permission.
    if (!S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0) attr |= dosAttr::readOnly;
    if (path.filename().string().starts_with('.')) attr |= dosAttr::hidden;
    return attr;
}

std::uint32_t Dos::sizeOf(const Resolved& file) {
    if (file.memory)
        return file.path.empty() ? 0 : static_cast<std::uint32_t>(file.memory->at(file.path.string())->size());
    std::error_code ec;
    // Directories and unreadable sizes count as 0, and larger sizes are clamped to 32 bits.
    const std::uintmax_t size = (attributesOf(file) & dosAttr::directory) ? 0 : fs::file_size(file.path, ec);
    return static_cast<std::uint32_t>(std::min<std::uintmax_t>(ec ? 0 : size, 0xFFFFFFFF));
}

// DL = drive (0 default, 1 = A). AX = 0xFFFF for a drive DOS does not know. A
// memory drive has all the room the answer can give.
void Dos::freeDiskSpace(Registers& r) const {
    const int number = Registers::lo(r.dx);
    // DL 0 means the current drive; for example, DL = 3 gives 'C'.
    const char letter = number == 0 ? currentDrive_ : static_cast<char>('A' + number - 1);
    // A cluster is 8 sectors of 512 bytes, 4096 bytes, and cluster counts cap at 0xFFFF. A memory
    // drive keeps both counts at the cap.
    constexpr std::uint64_t clusterBytes = 8 * 512, mostClusters = 0xFFFF;
    std::uint64_t available = mostClusters, total = mostClusters;
    auto drive = drives_.find(letter);
    struct statvfs vfs {};
    // An unknown drive or an injected fault answers AX = 0xFFFF without setting carry.
    if (fault(DosCall::freespace) || (!memoryDrives_.contains(letter) && drive == drives_.end())) {
        r.ax = 0xFFFF;
        return;
    }
    if (drive != drives_.end()) {
        if (::statvfs(drive->second.c_str(), &vfs) != 0) {
            r.ax = 0xFFFF;
            return;
        }
        // For example, 1,000,000 free blocks of 4096 bytes make 1,000,000 clusters, clamped to
        // 65535.
        available = std::min(vfs.f_bavail * vfs.f_frsize / clusterBytes, mostClusters);
        total = std::min(vfs.f_blocks * vfs.f_frsize / clusterBytes, mostClusters);
    }
    // AX is sectors per cluster, CX bytes per sector, BX free clusters and DX total clusters.
    r.ax = 8;
    r.cx = 512;
    r.bx = static_cast<std::uint16_t>(available);
    r.dx = static_cast<std::uint16_t>(total);
}

int Dos::newHandle(OpenFile file) {
    // Takes the lowest free number. Because keys are only ever 5 to 19, the callers' count check
    // leaves one free.
    for (int h = firstHandle; h < handleCount; ++h) {
        if (!handles_.contains(h)) {
            handles_[h] = std::move(file);
            return h;
        }
    }
    // When no number is free, the descriptor is closed so it does not leak.
    if (file.fd >= 0) ::close(file.fd);
    return -1;
}

// 3Ch creates or truncates; 5Bh creates only a file that does not exist yet.
void Dos::createFile(Registers& r, bool mustBeNew) {
    // Checks run in order: fault, resolution, existence, attributes, then handle count. A memory
    // root resolves as an existing directory, so creating it is denied.
    if (auto code = fault(DosCall::create)) return fail(r, *code);
    const Resolved file = resolve(nameAt(r.ds, r.dx));
    if (file.error) return fail(r, file.error);
    if (file.exists && mustBeNew) return fail(r, dosError::fileExists);
    if (file.exists && (attributesOf(file) & (dosAttr::directory | dosAttr::readOnly)))
        return fail(r, dosError::accessDenied);
    if (handles_.size() >= handleCount - firstHandle) return fail(r, dosError::tooManyOpenFiles);
    if (file.memory) {
        (*file.memory)[file.path.string()] = std::make_shared<const std::string>();
        r.ax = static_cast<std::uint16_t>(newHandle({-1, file.memory, file.path.string()}));
        return;
    }
    // O_EXCL makes the host refuse a file that appeared after resolve. EEXIST maps to fileExists,
    // and any other error to accessDenied.
    const int flags = O_RDWR | O_CREAT | (mustBeNew ? O_EXCL : O_TRUNC);
    // A read-only bit in CX gives mode 0444; the process umask still applies.
    const mode_t mode = (r.cx & dosAttr::readOnly) ? 0444 : 0666;
    const int fd = ::open(file.path.c_str(), flags, mode);
    if (fd < 0) return fail(r, errno == EEXIST ? dosError::fileExists : dosError::accessDenied);
    r.ax = static_cast<std::uint16_t>(newHandle(OpenFile{fd, nullptr, {}, 0}));
}

// AL = access: 0 read, 1 write, 2 both.
void Dos::openFile(Registers& r) {
    if (auto code = fault(DosCall::open)) return fail(r, *code);
    const Resolved file = resolve(nameAt(r.ds, r.dx));
    if (file.error) return fail(r, file.error);
    if (!file.exists) return fail(r, dosError::fileNotFound);
    const std::uint8_t attr = attributesOf(file);
    // Access 3 is handled like 2. Only a request to read can open a read-only file.
    const int access = r.al() & 3;
    if ((attr & dosAttr::directory) || (access != 0 && (attr & dosAttr::readOnly)))
        return fail(r, dosError::accessDenied);
    if (handles_.size() >= handleCount - firstHandle) return fail(r, dosError::tooManyOpenFiles);
    // A memory file opens for any access, but only reading is served.
    if (file.memory) {
        r.ax = static_cast<std::uint16_t>(newHandle({-1, file.memory, file.path.string()}));
        return;
    }
    const int fd = ::open(file.path.c_str(), access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR);
    if (fd < 0) return fail(r, dosError::accessDenied);
    r.ax = static_cast<std::uint16_t>(newHandle(OpenFile{fd, nullptr, {}, 0}));
}

void Dos::closeFile(Registers& r) {
    // Handles 0 to 4 are never in handles_, so closing them fails.
    auto it = handles_.find(r.bx);
    if (it == handles_.end()) return fail(r, dosError::invalidHandle);
    if (it->second.fd >= 0) ::close(it->second.fd);
    handles_.erase(it);
}

// BX handle, CX count, DS:DX buffer; AX = bytes read.
void Dos::readFile(Registers& r) {
    if (auto code = fault(DosCall::read)) return fail(r, *code);
    auto it = handles_.find(r.bx);
    if (it == handles_.end()) return fail(r, dosError::invalidHandle);
    OpenFile& file = it->second;
    std::string_view bytes;
    std::vector<std::uint8_t> fromHost;
    if (file.memory) {
        // A name deleted since opening, or a position at or past the end, yields 0 bytes. The
        // position advances by what was read.
        const auto found = file.memory->find(file.name);
        if (found != file.memory->end() && file.position < found->second->size())
            bytes = std::string_view(*found->second).substr(file.position, r.cx);
        file.position += bytes.size();
    } else {
        // A short count from readHost means end of file; AX reports it.
        fromHost.resize(r.cx);
        const std::optional<std::size_t> got = readHost(file.fd, fromHost.data(), fromHost.size());
        if (!got) return fail(r, dosError::accessDenied);
        bytes = std::string_view(reinterpret_cast<const char*>(fromHost.data()), *got);
    }
    // writeBytes wraps the buffer offset at 64 KiB.
    memory_.writeBytes(r.ds, r.dx, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    r.ax = static_cast<std::uint16_t>(bytes.size());
}

// Up to count bytes; the host may hand them over in several pieces. Nothing on an error.
std::optional<std::size_t> Dos::readHost(int fd, std::uint8_t* bytes, std::size_t count) const {
    // Loops until count bytes arrive or end of file, retrying on EINTR, so short reads from pipes
    // are completed.
    std::size_t n = 0;
    while (n < count) {
        const ssize_t got = ::read(fd, bytes + n, count - n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        n += static_cast<std::size_t>(got);
    }
    return n;
}

void Dos::deleteFile(Registers& r) {
    // No fault can be injected here. After an erase, handles still open on the name read 0 bytes.
    const Resolved file = resolve(nameAt(r.ds, r.dx));
    if (file.error) return fail(r, file.error);
    if (!file.exists) return fail(r, dosError::fileNotFound);
    if (attributesOf(file) & (dosAttr::directory | dosAttr::readOnly)) return fail(r, dosError::accessDenied);
    if (file.memory) {
        file.memory->erase(file.path.string());
    } else if (::unlink(file.path.c_str()) != 0) {
        fail(r, dosError::accessDenied);
    }
}

// AX = 4300h: CX = the name's attributes.
void Dos::getAttributes(Registers& r) {
    // Only AL = 0 (get) is served; AL = 1 (set) fails.
    if (r.al() != 0) return fail(r, dosError::invalidFunction);
    if (auto code = fault(DosCall::attr)) return fail(r, *code);
    const Resolved file = resolve(nameAt(r.ds, r.dx));
    if (file.error) return fail(r, file.error);
    if (!file.exists) return fail(r, dosError::fileNotFound);
    r.cx = attributesOf(file);
}

// CX = search attribute: hidden, system and directory entries are found only when
// asked for. Fills the 43-byte transfer area; the size is at bytes 26 to 29.
// Names are matched whole; there are no wildcards.
void Dos::findFirst(Registers& r) {
    if (auto code = fault(DosCall::find)) return fail(r, *code);
    const Resolved file = resolve(nameAt(r.ds, r.dx));
    if (file.error) return fail(r, file.error);
    if (!file.exists) return fail(r, dosError::fileNotFound);
    const std::uint8_t attr = attributesOf(file);
    const std::uint8_t special = dosAttr::hidden | dosAttr::system | dosAttr::directory;
    // An entry with a special attribute missing from CX is skipped. A hidden file (0x02) fails
    // with CX = 0 but is found with CX = 0x02.
    if ((attr & special & ~r.cx) != 0) return fail(r, dosError::noMoreFiles);
    const std::uint32_t size32 = sizeOf(file);
    auto at = [&](int i) { return static_cast<std::uint16_t>(dtaOffset_ + i); };
    // Zeroing first leaves the NUL after the name: the name ends by byte 41, and byte 42 stays 0.
    for (int i = 0; i < 43; ++i) memory_.write8(dtaSegment_, at(i), 0);
    memory_.write8(dtaSegment_, at(21), attr);
    memory_.write16(dtaSegment_, at(26), size32 & 0xFFFF);
    memory_.write16(dtaSegment_, at(28), size32 >> 16);
    // At most 12 characters, upper-cased. The memory root has an empty name, so none is written.
    const std::string shown = upper(file.path.filename().string().substr(0, 12));
    for (std::size_t i = 0; i < shown.size(); ++i) memory_.write8(dtaSegment_, at(30 + static_cast<int>(i)), shown[i]);
}

}  // namespace pc
