#include "app/edit_command.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "app/host_file.h"
#include "app/host_program.h"
#include "app/run_command.h"
#include "app/terminal.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// A private directory that serves as the editor's drive C while it runs.
class StagingDir {
public:
    StagingDir() {
        std::string pattern = (fs::temp_directory_path() / "ched-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw HostFileError{"cannot make a staging directory"};
        path_ = pattern;
    }
    ~StagingDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    StagingDir(const StagingDir&) = delete;
    StagingDir& operator=(const StagingDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Window {
    int top, left, bottom, right;  // 1-based, inclusive
};

Window parseWindow(const std::string& text) {
    std::vector<int> v;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) v.push_back(static_cast<int>(parseNumber(part, 99, "--window")));
    if (v.size() != 4) throw std::invalid_argument("--window wants TOP,LEFT,BOTTOM,RIGHT, got: " + text);
    return {v[0], v[1], v[2], v[3]};
}

std::uint16_t optionWord(const EditOptions& o) {
    const auto colour = static_cast<std::uint16_t>(parseNumber(o.colour, 0xFF, "--colour"));
    return static_cast<std::uint16_t>(colour << 8 | o.flow << 3 | o.bios << 2 | o.reverse << 1 | o.noBorder);
}

std::optional<LineEnds> lineEndsOption(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (text == "lf") return LineEnds::lf;
    if (text == "crlf") return LineEnds::crlf;
    throw std::invalid_argument("--eol must be lf or crlf");
}

Encoding encodingOption(const std::string& text) {
    if (text == "auto") return Encoding::automatic;
    if (text == "utf8") return Encoding::utf8;
    if (text == "cp437") return Encoding::cp437;
    throw std::invalid_argument("--encoding must be cp437, utf8 or auto");
}

// The name the editor sees: the file's own when DOS can carry it unchanged,
// otherwise a stand-in (blanks would be dropped, a leading dot would hide it).
std::string editorName(const fs::path& file) {
    const std::string name = file.filename().string();
    const bool plain = !name.empty() && name.size() <= 24 && name[0] != '.' &&
                       name.find_first_of(" :\\/") == std::string::npos &&
                       std::all_of(name.begin(), name.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; });
    return plain ? name : "EDIT.TXT";
}

// Around a window that leaves part of the screen free: a plain background and a title row.
void paintHostScreen(pc::Pc& machine, const Window& w, const std::string& title) {
    const bool fullScreen = w.top <= 1 && w.left <= 1 && w.bottom >= 25 && w.right >= 80;
    if (fullScreen) return;
    const std::uint16_t seg = machine.video.videoSegment();
    const int titleRow = w.top > 1 ? 0 : (w.bottom < 25 ? 24 : -1);
    const bool fullWidth = w.left <= 1 && w.right >= 80;
    for (int row = 0; row < pc::screenRows; ++row) {
        const bool isTitle = row == titleRow && fullWidth;
        for (int col = 0; col < pc::screenCols; ++col) {
            const char c = isTitle && col < static_cast<int>(title.size()) ? title[col] : ' ';
            machine.memory.write16(seg, static_cast<std::uint16_t>(160 * row + 2 * col),
                                   static_cast<std::uint16_t>((isTitle ? 0x70 : 0x17) << 8 | static_cast<std::uint8_t>(c)));
        }
    }
}

bool filed(std::uint16_t status) { return status % 100 == 1; }
bool quit(std::uint16_t status) { return status % 100 == 0 && status <= 200; }

}  // namespace

void addEditOptions(CLI::App& cli, EditOptions& o) {
    cli.add_option("file", o.file, "the file to edit (created when it does not exist)");
    cli.add_option("--colour", o.colour, "text colour, a PC attribute byte such as 0x17 (default 0x07)");
    cli.add_flag("--reverse", o.reverse, "reverse the colour");
    cli.add_flag("--no-border", o.noBorder, "draw no border around the window");
    cli.add_flag("--bios", o.bios, "paint rows through the BIOS instead of video memory");
    cli.add_option("--flow", o.flow, "flow option 0-31: 0 keep lines, 2 keep lines but wrap while typing, else flow paragraphs")
        ->check(CLI::Range(0, 31));
    cli.add_option("--window", o.window, "TOP,LEFT,BOTTOM,RIGHT, 1-based and inclusive (default 1,1,25,80)");
    cli.add_flag("--mono", o.mono, "monochrome adapter");
    cli.add_option("--eol", o.eol, "line ends to save with: lf or crlf (default: as the file has them; lf for a new file)");
    cli.add_option("--encoding", o.encoding, "cp437, utf8 or auto (default auto)");
    cli.add_option("--esc-delay", o.escDelay, "milliseconds to wait after Esc for the rest of a key sequence (default 25)")
        ->check(CLI::Range(0, 5000));
}

namespace {

// Runs the editor on the staged text in the terminal; returns the run and the
// signal that asked ched to stop meanwhile (0 if none).
std::pair<EditorRun, int> runInTerminal(const EditOptions& o, const fs::path& file, const StagedText& staged,
                                        const std::vector<std::uint8_t>& tail, const Window& w) {
    StagingDir stage;
    if (staged.exists) std::ofstream(stage.path() / editorName(file), std::ios::binary) << staged.bytes;
    auto machine = std::make_unique<pc::Pc>(o.mono);
    machine->dos.mapDrive('C', stage.path());
    paintHostScreen(*machine, w, " ched: " + file.filename().string() + "    F1 help   F9 save   F4 quit");
    Terminal terminal(*machine, o.escDelay);
    machine->keyboard.attach(&terminal);
    EditorRun run = runEditor(*machine, tail, defaultMemory, hostSegment, resultCellOffset, editorSession());
    return {std::move(run), terminal.stopSignal()};
}

}  // namespace

int editFile(const EditOptions& o) {
    const fs::path file = o.file;
    const Window w = parseWindow(o.window);
    const std::vector<std::uint8_t> tail = buildTail(
        {editorName(file), optionWord(o), static_cast<std::uint16_t>(w.top * 100 + w.left),
         static_cast<std::uint16_t>(w.bottom * 100 + w.right)});
    const std::optional<LineEnds> eol = lineEndsOption(o.eol);
    const Encoding encoding = encodingOption(o.encoding);
    try {
        checkEditable(file);
        const StagedText staged = stageText(file, encoding, eol);
        const auto [run, stopSignal] = runInTerminal(o, file, staged, tail, w);
        if (!run.result) throw HostFileError{file.string() + ": the editor gave no result"};
        const std::uint16_t status = run.result->status;
        if (quit(status)) return 0;
        if (!filed(status)) throw HostFileError{file.string() + ": " + statusMessage(status)};
        const std::string text = unstageText(std::string(run.text.begin(), run.text.end()), staged);
        // A link is saved through to the file it names, which keeps the link.
        const fs::path target = staged.exists ? fs::canonical(file) : file;
        const std::optional<fs::path> permissions = staged.exists ? std::optional(target) : std::nullopt;
        if (stopSignal == 0) {
            saveAtomically(target, text, permissions);
            return 0;
        }
        const fs::path rescue = target.string() + ".save";
        saveAtomically(rescue, text, permissions);
        std::cerr << "ched: " << file.string() << ": stopped by signal " << stopSignal
                  << "; the text as it stood is saved in " << rescue.string() << '\n';
        return 1;
    } catch (const HostFileError& e) {
        std::cerr << "ched: " << e.message << '\n';
        return 1;
    } catch (const std::runtime_error& e) {
        std::cerr << "ched: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace app
