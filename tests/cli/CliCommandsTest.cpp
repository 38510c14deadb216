// Every pelorin-cli command run as users run it: the program itself, with no
// display, its arguments, exit status, the JSON it prints (the exact set of
// keys is the golden record of each command's output) and the files it
// writes; and its refusals of missing files and bad arguments.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CommandOutput.h"
#include "StdImage.h"

// The POSIX process environment, a null-terminated array of "NAME=value" strings;
// HeadlessEnvironment copies from it to build the child's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// status stays -1 when posix_spawn itself fails, so any check for 0 or for a refusal status fails
// instead of passing on empty output; otherwise it holds the exit code, or 128 plus the signal
// number.
struct CliRun {
    int status = -1;
    std::string out, err;
};

// Binary mode keeps signature bytes and NULs untouched for OfItsKind; a file that cannot be opened
// yields an empty string, since inserting a closed buffer writes nothing.
std::string ReadFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The environment of a user without a display: no X or Wayland server, no
// Qt platform chosen, the webcam's test pattern instead of a device.
std::vector<std::string> HeadlessEnvironment() {
    // Keeps every inherited entry except the three display-related names, so the child cannot
    // reach a display or pick a Qt platform even when the test process runs under one.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name is the text before the first '='; an entry with no '=' is taken whole, because
        // find returns npos and substr then keeps the rest.
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM")
            env.push_back(entry);
    }
    // Appended after filtering, so the child has it whether or not the test process set it.
    env.push_back("PELORIN_TEST_CAMERA=1");
    return env;
}

// The argv or environment form of strings (pointers into them).
std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
    // The pointers point into the strings' own buffers: strings must stay alive and unresized
    // while they are used, which RunCli ensures by keeping argv and env in scope past posix_spawn.
    // The final nullptr is the terminator that argv and envp arrays require.
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs pelorin-cli with args, in folder dir, stdout and stderr captured.
CliRun RunCli(const std::vector<std::string>& args, const fs::path& dir) {
    // Output goes to files in the case folder rather than pipes, so the child never blocks on a
    // full pipe and both streams are read only after it exits.
    const fs::path outPath = dir / "cli.stdout", errPath = dir / "cli.stderr";
    // argv[0] is also the path posix_spawn executes; posix_spawn, unlike posix_spawnp, does no
    // PATH search, so PELORIN_CLI_PATH must be a usable path.
    std::vector<std::string> argv = {PELORIN_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv = NullTerminated(argv);
    std::vector<std::string> env = HeadlessEnvironment();
    std::vector<char*> cenv = NullTerminated(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC matters because the same folder sees several runs (ListedCommands runs --help there
    // first): without it a shorter output would keep the tail of the earlier one.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so both files are opened by the paths as the test
    // process sees them, and then the child moves into dir; relative paths in the case arguments
    // thus resolve inside the fixture folder without changing the test process's own working
    // directory.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    CliRun run;
    pid_t pid = 0;
    // posix_spawn reports failure by its return value; a nonzero result leaves run at status -1
    // with empty out and err.
    const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int wstatus = 0;
    // Blocks until the child ends, with no time limit.
    waitpid(pid, &wstatus, 0);
    // A normal exit gives its code; death by a signal gives 128 plus the signal, e.g. SIGSEGV (11)
    // becomes 139, which neither table expects.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

// The commands this build has, from the program's own list.
std::vector<std::string> ListedCommands(const fs::path& dir) {
    // Taking the list from the program's own --help lets rows for commands a build lacks skip
    // rather than fail.
    const CliRun help = RunCli({"--help"}, dir);
    EXPECT_EQ(help.status, 0);
    std::vector<std::string> names;
    std::istringstream lines(help.out);
    bool inList = false;
    // Entries are the lines after exactly "Commands:" that start with two spaces; the first other
    // line ends the list. For "  convert  Converts" the name is "convert"; for a line with no
    // further space, find gives npos and substr keeps the rest.
    for (std::string line; std::getline(lines, line);) {
        if (line == "Commands:") {
            inList = true;
            continue;
        }
        if (inList && line.rfind("  ", 0) == 0)
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        else if (inList)
            break;
    }
    return names;
}

// Small generated fixtures: three 48 x 32 views and projects of them (mode
// "Calcul" with a zone), a scene of one picture layer, an output folder.
void MakeFixtures(const fs::path& dir) {
    // The out folder exists because most rows write under out/; refusal rows that need a missing
    // folder use "no-such-folder", which is never created.
    fs::create_directories(dir / "out");
    // Both streams stay open until MakeFixtures returns, when they are flushed and closed, before
    // any command reads them. two.pip gets the same header but only the first two views, as
    // anaglyph needs; the three-view job is the refused case.
    std::ofstream pip(dir / "job.pip"), two(dir / "two.pip");
    // Starts with "Title:", the signature OfItsKind expects of a .pip file.
    const char* header =
        "Title: job\nsub 20 30 400 330\nmode 3\ndim 10.000000 7.000000\nlens 60.000000\nflip 1\n";
    pip << header;
    two << header;
    // Each view is a gradient: red = 5x (0 to 235 for x up to 47), green = 7y (0 to 217 for y up
    // to 31), blue fixed per view at 0, 90 or 180, so no channel passes 255 and the three views
    // differ.
    for (int i = 0; i < 3; ++i) {
        CStdImage view(48, 32, 24);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x)
                view.SetPixelFast(x, y,
                                  uint32_t(x * 5) << 16 | uint32_t(y * 7) << 8 | uint32_t(i * 90));
        const fs::path path = dir / ("view" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(view.Save(path.string()));
        // The bitmap is named by its path joined to the case folder, the same string that was just
        // saved.
        const std::string entry = "name " + path.string() +
                                  "\nposx 0 0 0 0 0\nposy 0 0 0 0 0\nangle 0 0 0 0 0\n"
                                  "zoom 1 1 1 1 1\nfixed_x 235\nfixed_y 190\n";
        pip << entry;
        // Only views 0 and 1 go into two.pip.
        if (i < 2)
            two << entry;
    }
    // A depth map of the views' size (a near square on a far ground), and
    // one of other proportions.
    CStdImage depth(48, 32, 8), square(32, 32, 8);
    // Pixels with 16 < x < 32 and 8 < y < 24, a 15 x 15 block, get 200 and the rest 40. square.bmp
    // is saved as created: only its 32 x 32 shape against the views' 48 x 32 matters, for the
    // depthViewsOtherProportions refusal.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            depth.SetPixelFast(x, y, x > 16 && x < 32 && y > 8 && y < 24 ? 200 : 40);
    ASSERT_TRUE(depth.Save((dir / "depth.bmp").string()));
    ASSERT_TRUE(square.Save((dir / "square.bmp").string()));
    // A temporary stream, flushed and closed at the end of this statement, well before any run
    // reads the scene.
    std::ofstream(dir / "scene.hsl")
        << "Title t\nFixedPoint 1 150\nNbImg2Calc 3\nAngle 20.5\n"
        << "Ground NULL\nclone -1\nname 0 " << (dir / "view0.bmp").string() << "\n";
}

// None: stdout must be empty. Object: a JSON object whose keys equal the row's set. Array: a
// non-empty JSON array.
enum class Output { None, Object, Array };

// name is both the test name and the case's folder name, so it must be unique and a valid gtest
// name (letters, digits, underscore).
struct CliCase {
    const char* name;
    std::vector<std::string> args;  // relative paths are inside the fixture folder
    int status;
    Output output;
    std::set<std::string> keys;      // Object: exactly these keys
    std::vector<std::string> files;  // written, non-empty, of their extension's kind;
                                     // "{work}/" is the work folder
};

// Found by gtest through argument-dependent lookup, so failures report the row's name instead of a
// byte dump of the struct.
void PrintTo(const CliCase& c, std::ostream* os) {
    *os << c.name;
}

// Shared key sets are compared by set equality: a key added to or dropped from a command's JSON
// fails every row that uses the set.
const std::set<std::string> kInterleaveKeys = {"height", "marginMm",      "marginPx",     "n",
                                               "nL",     "printHeightCm", "printWidthCm", "width"};
// Used when --dpi is given: against kInterleaveKeys it lacks "n" and "marginPx" and adds dpi,
// file, flip, marginLenses and pixelsPerLens.
const std::set<std::string> kAtResolutionKeys = {
    "dpi", "file",          "flip",          "height",       "marginLenses", "marginMm",
    "nL",  "pixelsPerLens", "printHeightCm", "printWidthCm", "width"};
const std::set<std::string> kPrintKeys = {
    "flip",         "height",          "leftMm",         "marginMm", "pdf",  "printHeightCm",
    "printWidthCm", "printedHeightCm", "printedWidthCm", "topMm",    "width"};
// kPrintKeys plus the four resolution keys dpi, marginLenses, nL and pixelsPerLens, for print with
// --dpi.
const std::set<std::string> kPrintAtResolutionKeys = {"dpi",
                                                      "flip",
                                                      "height",
                                                      "leftMm",
                                                      "marginLenses",
                                                      "marginMm",
                                                      "nL",
                                                      "pdf",
                                                      "pixelsPerLens",
                                                      "printHeightCm",
                                                      "printWidthCm",
                                                      "printedHeightCm",
                                                      "printedWidthCm",
                                                      "topMm",
                                                      "width"};
// Shared by project with and without --replay, so replaying must not change the set of keys.
const std::set<std::string> kProjectKeys = {
    "complete", "flip",          "flipIndex",    "headerRead", "lpi", "marginMm",
    "mode",     "printHeightCm", "printWidthCm", "savedMode",  "sub", "views"};
const std::set<std::string> kSceneKeys = {"angle",          "complete",    "fixedPointDistance",
                                          "fixedPointMode", "ground",      "imageCount",
                                          "layers",         "sequenceMode"};

// Shared by the single-angle row and the --sweep row of lens-view.
const std::set<std::string> kLensViewKeys = {
    "angles",     "driftLenses", "file",           "flip",    "height",    "lpi",
    "pitchLines", "spread",      "truePitchLines", "trueLpi", "viewAngle", "width"};

// One row per run of a command with good input; the last test requires a row for each listed
// command. An output stem can stand for several files: export-views with out/ev.bmp writes ev0 to
// ev2, one per view of job.pip, and render with out/v and --views 2 writes v0.bmp, v1.bmp and
// v.pip.
const CliCase kCases[] = {
    // What each command does with good input.
    {"convert", {"convert", "view0.bmp", "out/c.bmp"}, 0, Output::None, {}, {"out/c.bmp"}},
    {"info", {"info", "view0.bmp"}, 0, Output::Object, {"bits", "height", "palette", "width"}, {}},
    {"project", {"project", "job.pip"}, 0, Output::Object, kProjectKeys, {}},
    {"projectReplay", {"project", "job.pip", "--replay"}, 0, Output::Object, kProjectKeys, {}},
    {"fit", {"fit", "view0.bmp", "-o", "out/f.bmp"}, 0, Output::None, {}, {"out/f.bmp"}},
    {"align",
     {"align", "job.pip", "-o", "out/a.pip", "--point", "200,150", "--rotation"},
     0,
     Output::Object,
     {"check", "point", "views"},
     {"out/a.pip"}},
    {"source",
     {"source", "job.pip", "--view", "1", "-o", "out/s.bmp"},
     0,
     Output::None,
     {},
     {"out/s.bmp"}},
    {"display",
     {"display", "job.pip", "--view", "2", "-o", "out/d.bmp"},
     0,
     Output::None,
     {},
     {"out/d.bmp"}},
    {"prepare",
     {"prepare", "job.pip", "--view", "0", "-o", "out/p.bmp"},
     0,
     Output::None,
     {},
     {"out/p.bmp"}},
    {"interleave",
     {"interleave", "job.pip", "-o", "out/i.bmp"},
     0,
     Output::Object,
     kInterleaveKeys,
     {"out/i.bmp"}},
    {"interleaveFlip",
     {"interleave", "job.pip", "-o", "out/if.bmp", "--flip", "--lpi", "40"},
     0,
     Output::Object,
     kInterleaveKeys,
     {"out/if.bmp"}},
    {"interleaveTiff",
     {"interleave", "job.pip", "--dpi", "300", "-o", "out/i.tif"},
     0,
     Output::Object,
     kAtResolutionKeys,
     {"out/i.tif"}},
    {"interleavePng",
     {"interleave", "job.pip", "--dpi", "150", "-o", "out/i.png", "--3d"},
     0,
     Output::Object,
     kAtResolutionKeys,
     {"out/i.png"}},
    {"exportViews",
     {"export-views", "job.pip", "-o", "out/ev.bmp"},
     0,
     Output::Object,
     {"files"},
     {"out/ev0.bmp", "out/ev1.bmp", "out/ev2.bmp"}},
    {"anaglyph",
     {"anaglyph", "two.pip", "-o", "out/an.bmp"},
     0,
     Output::Object,
     {"files"},
     {"out/an_anag.bmp"}},
    {"repeatScroll",
     {"repeat-scroll", "view0.bmp", "--count", "2"},
     0,
     Output::Array,
     {},
     {"{work}/infini0.bmp", "{work}/infini1.bmp"}},
    {"repeatMosaic",
     {"repeat-mosaic", "job.pip", "--across", "2", "--down", "1", "--count", "2"},
     0,
     Output::Array,
     {},
     {"{work}/res_infini0.bmp", "{work}/res_infini1.bmp"}},
    {"scene", {"scene", "scene.hsl"}, 0, Output::Object, kSceneKeys, {}},
    {"layer", {"layer", "view0.bmp", "-o", "out/l.bmp"}, 0, Output::None, {}, {"out/l.bmp"}},
    {"cameras", {"cameras"}, 0, Output::Array, {}, {}},
    {"grab", {"grab", "-o", "out/g.bmp"}, 0, Output::None, {}, {"out/g.bmp"}},
    {"print",
     {"print", "job.pip", "--pdf", "out/p.pdf", "--margin", "4.5"},
     0,
     Output::Object,
     kPrintKeys,
     {"out/p.pdf"}},
    {"printAtResolution",
     {"print", "job.pip", "--pdf", "out/pd.pdf", "--dpi", "300", "--paper", "Letter"},
     0,
     Output::Object,
     kPrintAtResolutionKeys,
     {"out/pd.pdf"}},
    {"testpage",
     {"testpage", "--pdf", "out/t.pdf", "--lines", "3", "--flip"},
     0,
     Output::Object,
     {"lines", "pdf", "resolution"},
     {"out/t.pdf"}},
    {"render",
     {"render", "scene.hsl", "-o", "out/v", "--views", "2", "--size", "64x48"},
     0,
     Output::Object,
     {"camera", "cameraParameters", "fixed_x", "height", "layers", "project", "views", "width"},
     {"out/v0.bmp", "out/v1.bmp", "out/v.pip"}},
    {"depthViews",
     {"depth-views", "view0.bmp", "depth.bmp", "-o", "out/d", "--views", "3"},
     0,
     Output::Object,
     {"depthBits", "depthHeight", "depthWidth", "files", "height", "holes", "key", "parallax",
      "project", "views", "width"},
     {"out/d0.bmp", "out/d1.bmp", "out/d2.bmp", "out/d.pip"}},
    {"lensView",
     {"lens-view", "job.pip", "--angle", "-5", "--true-lpi", "60.12", "-o", "out/l.png"},
     0,
     Output::Object,
     kLensViewKeys,
     {"out/l.png"}},
    {"lensViewSweep",
     {"lens-view", "job.pip", "--sweep", "3", "--width", "90", "--dpi", "150", "-o", "out/l.gif"},
     0,
     Output::Object,
     kLensViewKeys,
     {"out/l.gif"}},
    {"renderPlan",
     {"render", "scene.hsl", "-o", "out/plan", "--mode", "plan", "--size", "64x48"},
     0,
     Output::Object,
     {"frame", "layers", "mode"},
     {"out/plan.bmp"}},

};

// A refusal: the exit status (1: the input is missing or unusable, 2: the
// arguments are wrong) and the reason on stderr; no file written.
struct CliRefusal {
    const char* name;
    std::vector<std::string> args;
    int status;
    // Searched for as a substring of stderr, so a row names only a stable part of the message.
    const char* error;
};

// Lets gtest report a refusal by its row name.
void PrintTo(const CliRefusal& c, std::ostream* os) {
    *os << c.name;
}

// Every row that writes names an output stem x, matching the fixed list of names the refusal test
// checks are absent; "bogus" is let through by Prepare though no listing has it.
const CliRefusal kRefusals[] = {
    {"convertMissing", {"convert", "none.bmp", "out/x.bmp"}, 1, "Loading failed"},
    {"infoMissing", {"info", "none.bmp"}, 1, "Loading failed"},
    {"projectMissing", {"project", "none.pip"}, 1, "Unable to read the project"},
    {"interleaveMissing",
     {"interleave", "none.pip", "-o", "out/x.bmp"},
     1,
     "Unable to read the project"},
    {"printMissing", {"print", "none.pip", "--pdf", "out/x.pdf"}, 1, "Unable to read the project"},
    {"fitMissing", {"fit", "none.bmp", "-o", "out/x.bmp"}, 1, "Loading failed"},
    {"alignMissing", {"align", "none.pip", "-o", "out/x.pip"}, 1, "Unable to read the project"},
    {"alignBadPoint", {"align", "job.pip", "-o", "out/x.pip", "--point", "12"}, 2, "--point"},
    {"displayMissing",
     {"display", "none.pip", "--view", "0", "-o", "out/x.bmp"},
     1,
     "Unable to read the project"},
    {"prepareMissing",
     {"prepare", "none.pip", "--view", "0", "-o", "out/x.bmp"},
     1,
     "Unable to read the project"},
    {"exportViewsMissing",
     {"export-views", "none.pip", "-o", "out/x.bmp"},
     1,
     "Unable to read the project"},
    {"anaglyphOfThreeViews", {"anaglyph", "job.pip", "-o", "out/x.bmp"}, 1, "deux images"},
    {"repeatScrollMissing", {"repeat-scroll", "none.bmp", "--count", "2"}, 1, "Loading failed"},
    {"repeatMosaicMissing",
     {"repeat-mosaic", "none.pip", "--across", "1", "--down", "1", "--count", "1"},
     1,
     "Unable to read the project"},
    {"layerMissing", {"layer", "none.bmp", "-o", "out/x.bmp"}, 1, "failed"},
    {"sceneMissing", {"scene", "none.hsl"}, 1, "Unable to open file"},
    {"renderMissing", {"render", "none.hsl", "-o", "out/x"}, 1, "Unable to open file"},
    {"depthViewsUnreadableMap",
     {"depth-views", "view0.bmp", "none.png", "-o", "out/x"},
     1,
     "The depth map cannot be read"},
    {"depthViewsOtherProportions",
     {"depth-views", "view0.bmp", "square.bmp", "-o", "out/x"},
     1,
     "does not have the proportions of the photograph"},
    {"depthViewsKeyOutOfRange",
     {"depth-views", "view0.bmp", "depth.bmp", "-o", "out/x", "--key", "300"},
     2,
     "--key 0 to 255"},
    {"sourceNoSuchView", {"source", "job.pip", "--view", "9", "-o", "out/x.bmp"}, 1, "No view 9"},
    {"testpageUnwritable",
     {"testpage", "--pdf", "no-such-folder/x.pdf"},
     1,
     "Printer wouldn't initalize"},
    {"lensViewMissing",
     {"lens-view", "none.pip", "--angle", "0", "-o", "out/x.png"},
     1,
     "Unable to read the project"},
    {"lensViewZeroTruePitch",
     {"lens-view", "job.pip", "--angle", "0", "--true-lpi", "0", "-o", "out/x.png"},
     1,
     "pas réel"},
    {"lensViewZeroViewAngle",
     {"lens-view", "job.pip", "--sweep", "5", "--view-angle", "0", "-o", "out/x.gif"},
     1,
     "angle de vue"},
    {"lensViewAngleOutside",
     {"lens-view", "job.pip", "--angle", "16", "-o", "out/x.png"},
     1,
     "entre -15 et 15"},
    {"lensViewBadSpread",
     {"lens-view", "job.pip", "--angle", "0", "--spread", "2", "-o", "out/x.png"},
     1,
     "étalement"},
    {"lensViewUnwritable",
     {"lens-view", "job.pip", "--angle", "0", "-o", "no-such-folder/x.png"},
     1,
     "Unable to create file"},
    {"lensViewBothAngleAndSweep",
     {"lens-view", "job.pip", "--angle", "0", "--sweep", "3", "-o", "out/x.gif"},
     2,
     "usage:"},
    {"interleaveNoOutput", {"interleave", "job.pip"}, 2, "usage:"},
    {"interleaveBadNumber",
     {"interleave", "job.pip", "-o", "out/x.bmp", "--lpi", "abc"},
     2,
     "not a number: abc"},
    // A mistyped option used to be taken for a flag and ignored: the print
    // came out at the project's size instead of the one asked for.
    {"interleaveMistypedOption",
     {"interleave", "job.pip", "-o", "out/x.bmp", "--widht", "5"},
     2,
     "unknown option --widht"},
    {"infoUnknownFlag", {"info", "view0.bmp", "--bogus"}, 2, "unknown option --bogus"},
    {"printBothModes",
     {"print", "job.pip", "--pdf", "out/x.pdf", "--3d", "--flip"},
     2,
     "exclude each other"},
    {"printBadPaper", {"print", "job.pip", "--pdf", "out/x.pdf", "--paper", "B9"}, 2, "--paper"},
    {"testpageOutOfRange",
     {"testpage", "--pdf", "out/x.pdf", "--lines", "99"},
     2,
     "--lines must lie between 1 and 25"},
    {"renderBadSize", {"render", "scene.hsl", "-o", "out/x", "--size", "0x0"}, 2, "--size"},
    {"grabNoOutput", {"grab"}, 2, "usage:"},
    {"camerasExtra", {"cameras", "extra"}, 2, "usage:"},
    {"unknownCommand", {"bogus"}, 2, "unknown command"},
};

// Whether bytes start as a file of the kind ext names.
bool OfItsKind(const std::string& bytes, const std::string& ext) {
    // Each check uses rfind(s, 0) == 0 as a starts-with test: searching backwards from position 0
    // can only match at the start.
    if (ext == ".bmp")
        return bytes.rfind("BM", 0) == 0;
    if (ext == ".pdf")
        return bytes.rfind("%PDF-", 0) == 0;
    if (ext == ".png")
        return bytes.rfind("\x89PNG", 0) == 0;
    // Built with an explicit length of 4 because each signature contains a NUL, where a plain
    // literal would stop; both byte orders are accepted.
    if (ext == ".tif")
        return bytes.rfind(std::string("II*\0", 4), 0) == 0 ||
               bytes.rfind(std::string("MM\0*", 4), 0) == 0;
    if (ext == ".pip")
        return bytes.rfind("Title:", 0) == 0;
    if (ext == ".gif")
        return bytes.rfind("GIF89a", 0) == 0;
    // Any other extension passes, so such files are checked only for existence and size.
    return true;
}

// ASSERT_TRUE returns from this helper only, not from the test, so a caller's loop goes on with
// the next file after a missing one.
void ExpectWritten(const fs::path& path) {
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::string bytes = ReadFile(path);
    EXPECT_FALSE(bytes.empty()) << path;
    EXPECT_TRUE(OfItsKind(bytes, path.extension().string())) << path;
}

// Only top-level keys are collected; keys of nested objects are not compared.
std::set<std::string> Keys(const json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.insert(key);
    return keys;
}

// The fixtures in a folder of the case's own, or false (the case skipped)
// when this build lacks the command.
bool Prepare(const fs::path& dir, const std::string& command) {
    // Fixtures are made before the check, so even a skipped case leaves its folder; the listing
    // runs --help inside the same folder.
    MakeFixtures(dir);
    const std::vector<std::string> listed = ListedCommands(dir);
    // "bogus" must reach the program for the unknownCommand refusal, although it is never listed.
    return command == "bogus" || std::find(listed.begin(), listed.end(), command) != listed.end();
}

class CliCommand : public testing::TestWithParam<CliCase> {};

TEST_P(CliCommand, RunsAsItsTableRowSays) {
    const CliCase& c = GetParam();
    // Each row gets its own folder under gtest's temporary folder, so rows cannot see each other's
    // outputs.
    const fs::path dir = fs::path(testing::TempDir()) / c.name;
    // args[0] is the command name; every row has at least one argument.
    if (!Prepare(dir, c.args[0]))
        GTEST_SKIP() << c.args[0] << " is not in this build";

    const CliRun run = RunCli(c.args, dir);
    // An ASSERT, so a failed run prints its stderr and skips the output checks.
    ASSERT_EQ(run.status, 0) << run.err;
    switch (c.output) {
        case Output::None:
            EXPECT_EQ(run.out, "");
            break;
        case Output::Object: {
            // With no callback and exceptions off, invalid JSON parses to a discarded value
            // instead of throwing; is_object is then false and the assertion shows the raw output.
            const json j = json::parse(run.out, nullptr, false);
            ASSERT_TRUE(j.is_object()) << run.out;
            EXPECT_EQ(Keys(j), c.keys) << run.out;
            break;
        }
        case Output::Array: {
            const json j = json::parse(run.out, nullptr, false);
            ASSERT_TRUE(j.is_array()) << run.out;
            // For the cameras row this requires the headless environment to list at least one
            // camera.
            EXPECT_FALSE(j.empty());
            break;
        }
    }
    // Read from the test process's environment, which the child inherits through
    // HeadlessEnvironment.
    const char* work = std::getenv("PELORIN_WORK_DIR");
    for (std::string file : c.files) {
        // substr(7) drops the 7-character "{work}/" prefix. With the variable at /tmp/w, the file
        // becomes /tmp/w/infini0.bmp, and dir / an absolute path is that path itself; unset, it
        // becomes infini0.bmp inside the case folder.
        if (file.rfind("{work}/", 0) == 0)
            file = (fs::path(work ? work : "") / file.substr(7)).string();
        ExpectWritten(dir / file);
    }
}

// The generator returns the row name, giving tests such as
// Cli/CliCommand.RunsAsItsTableRowSays/convert; gtest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Cli, CliCommand, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CliCase>& i) {
                             return std::string(i.param.name);
                         });

class CliRefuses : public testing::TestWithParam<CliRefusal> {};

TEST_P(CliRefuses, WithItsStatusAndReasonWritingNothing) {
    const CliRefusal& c = GetParam();
    const fs::path dir = fs::path(testing::TempDir()) / c.name;
    if (!Prepare(dir, c.args[0]))
        GTEST_SKIP() << c.args[0] << " is not in this build";
    const CliRun run = RunCli(c.args, dir);
    // EXPECT rather than ASSERT, so a wrong status and a wrong message are both reported, and the
    // no-output check still runs.
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    // These names cover the x outputs of every refusal row; out/x0.bmp stands for the first view
    // of the multi-view commands given the stem out/x.
    for (const char* name :
         {"out/x.bmp", "out/x.pdf", "out/x.pip", "out/x0.bmp", "out/x.png", "out/x.gif"})
        EXPECT_FALSE(fs::exists(dir / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Cli, CliRefuses, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<CliRefusal>& i) {
                             return std::string(i.param.name);
                         });

// The shared libraries the loader maps for a program before it starts (ldd).
std::string LinkedLibraries(const std::string& program) {
    // The program path is put inside single quotes for the shell, so it must not contain one; 2>&1
    // puts ldd's own errors into the result, where the assertions show them.
    return pelorin::test::CommandOutput("ldd '" + program + "' 2>&1");
}

// An 8-bit run-length PCX of 4 x 2 pixels with a palette.
std::string SmallPcx() {
    // A zero-filled 128-byte header with the needed fields set; 16-bit fields are little-endian,
    // so setting the low byte is enough: x max 3 and y max 1 with zero minimums give 4 x 2 pixels.
    std::string f(128, '\0');
    f[0] = 10;                                        // manufacturer
    f[1] = 5;                                         // version
    f[2] = 1;                                         // run-length coded
    f[3] = 8;                                         // bits per pixel per plane
    f[8] = 3;                                         // x max
    f[10] = 1;                                        // y max
    f[65] = 1;                                        // planes
    f[66] = 4;                                        // bytes per line
    f[68] = 1;                                        // colour palette
    f += std::string("\xC4\x02\x00\x01\x02\x03", 6);  // a run of four 2s; then 0 1 2 3
    // The palette marker, then 256 RGB triples, entry i being (i, 255 - i, i / 2).
    f += '\x0C';
    for (int i = 0; i < 256; ++i)
        f += std::string{char(i), char(255 - i), char(i / 2)};
    return f;
}

// The readers of rare formats (GraphicsMagick's PCX, PNM, PICT, WMF; EMF
// through libemf2svg, librsvg and cairo) open their libraries on their first
// picture, so no program maps them at start; those pictures still load.
TEST(CliCommands, RareFormatLibrariesAreOpenedOnFirstUseAndStillRead) {
    // The GUI program is checked only when the build defines its path.
    std::vector<std::string> programs = {PELORIN_CLI_PATH};
#ifdef PELORIN_GUI_PATH
    programs.push_back(PELORIN_GUI_PATH);
#endif
    for (const std::string& program : programs) {
        const std::string libraries = LinkedLibraries(program);
        // Finding libc proves ldd actually listed libraries, so the absence of the rare ones below
        // is meaningful rather than an ldd failure.
        ASSERT_NE(libraries.find("libc.so"), std::string::npos) << program << ": " << libraries;
        for (const char* rare : {"libGraphicsMagick", "librsvg", "libcairo", "libemf2svg"})
            EXPECT_EQ(libraries.find(rare), std::string::npos) << program << " maps " << rare;
    }

    const fs::path dir = fs::path(testing::TempDir()) / "rareFormats";
    fs::create_directories(dir / "out");
    std::ofstream(dir / "small.pcx", std::ios::binary) << SmallPcx();
    struct Expected {
        fs::path file;
        int width, height, bits;
    };
    // The PCX is expected as 4 x 2 at 8 bits; the EMF from the test data as 40 x 30 at 24 bits.
    const Expected pictures[] = {{dir / "small.pcx", 4, 2, 8},
                                 {fs::path(PELORIN_TEST_DATA_DIR) / "rect.emf", 40, 30, 24}};
    for (const Expected& e : pictures) {
        SCOPED_TRACE(e.file);
        const CliRun info = RunCli({"info", e.file.string()}, dir);
        ASSERT_EQ(info.status, 0) << info.err;
        const json j = json::parse(info.out, nullptr, false);
        ASSERT_TRUE(j.is_object()) << info.out;
        // value() with a default of 0 turns a missing key into 0, which fails against every
        // expected size.
        EXPECT_EQ(j.value("width", 0), e.width);
        EXPECT_EQ(j.value("height", 0), e.height);
        EXPECT_EQ(j.value("bits", 0), e.bits);
        // E.g. "out/small.pcx.bmp": the source name is kept whole, so the two pictures never share
        // an output.
        const std::string converted = "out/" + e.file.filename().string() + ".bmp";
        const CliRun convert = RunCli({"convert", e.file.string(), converted}, dir);
        ASSERT_EQ(convert.status, 0) << convert.err;
        ExpectWritten(dir / converted);
    }
}

TEST(CliCommands, EveryListedCommandHasARowDescribesItselfAndRefusesNoArguments) {
    const fs::path dir = fs::path(testing::TempDir()) / "listed";
    fs::create_directories(dir);
    const std::vector<std::string> listed = ListedCommands(dir);
    ASSERT_FALSE(listed.empty());
    for (const std::string& name : listed) {
        SCOPED_TRACE(name);
        // Only kCases is checked; a listed command needs no refusal row.
        EXPECT_TRUE(std::any_of(std::begin(kCases), std::end(kCases), [&](const CliCase& c) {
            return c.args[0] == name;
        })) << "a command without a row in the table";
        const CliRun help = RunCli({name, "--help"}, dir);
        EXPECT_EQ(help.status, 0);
        // rfind at 0 equal to 0 means stdout begins with the usage line for that command.
        EXPECT_EQ(help.out.rfind("usage: pelorin-cli " + name, 0), 0u) << help.out;
        // cameras is run without arguments in its good-input row, so a bare call is not a refusal.
        if (name == "cameras")
            continue;  // takes no arguments
        const CliRun bare = RunCli({name}, dir);
        // A bare call is an argument error: status 2, with usage on stderr.
        EXPECT_EQ(bare.status, 2);
        EXPECT_NE(bare.err.find("usage: pelorin-cli " + name), std::string::npos) << bare.err;
    }
}

}  // namespace
