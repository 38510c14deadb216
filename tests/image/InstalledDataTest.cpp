// What an installed program reads at run time: the data folder is found from
// the program's own place (installed or in a build tree), and a library that
// cannot be opened is named, once, on the channel and to the program's notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "IplMessage.h"
#include "MissingLibrary.h"
#include "SharedLibrary.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder tree under the test's own temporary folder.
fs::path FreshFolder(const std::string& name) {
    const fs::path root = fs::path(testing::TempDir()) / name;
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

TEST(DataFolder, FoundBesideTheInstalledProgramOrAtTheTopOfTheBuildTree) {
    unsetenv("PELORIN_DATA_DIR");
    const fs::path prefix = FreshFolder("prefix");
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/pelorin");
    EXPECT_EQ(pelorin::FindDataFolder((prefix / "bin").string()),
              (prefix / "share/pelorin").string());

    // A build tree keeps its programs in folders two levels below the copy.
    const fs::path build = FreshFolder("build");
    fs::create_directories(build / "src/cli");
    fs::create_directories(build / "share/pelorin");
    EXPECT_EQ(pelorin::FindDataFolder((build / "src/cli").string()),
              (build / "share/pelorin").string());

    const fs::path bare = FreshFolder("bare");
    fs::create_directories(bare / "a/b/c/d/bin");
    EXPECT_EQ(pelorin::FindDataFolder((bare / "a/b/c/d/bin").string()), "");
    EXPECT_EQ(pelorin::FindDataFolder(""), "");

    setenv("PELORIN_DATA_DIR", "/somewhere/else", 1);
    EXPECT_EQ(pelorin::FindDataFolder((prefix / "bin").string()), "/somewhere/else");
    unsetenv("PELORIN_DATA_DIR");
}

TEST(DataFolder, ThisProgramFindsTheGraphicsMagickConfigurationOfItsBuildTree) {
    ASSERT_FALSE(pelorin::DataFolder().empty());
    EXPECT_TRUE(fs::exists(fs::path(pelorin::DataFolder()) / "magick/type.mgk"));
}

std::vector<std::string> g_notices;
std::vector<std::string> g_lines;

TEST(MissingLibrary, NamedOnceOnTheChannelAndToTheNotice) {
    g_notices.clear();
    g_lines.clear();
    ipl::SetMessageHook([](int, const std::string& line) { g_lines.push_back(line); });
    const auto previous = pelorin::SetMissingLibraryNotice(
        [](const std::string& text) { g_notices.push_back(text); });

    const pelorin::SharedLibrary absent("libpelorin-absent.so.7");
    ASSERT_FALSE(absent.IsLoaded());
    pelorin::ReportMissingLibrary(absent, "PCX pictures");
    pelorin::ReportMissingLibrary(absent, "PCX pictures");

    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_NE(g_notices[0].find("libpelorin-absent.so.7"), std::string::npos) << g_notices[0];
    EXPECT_NE(g_notices[0].find("PCX pictures"), std::string::npos) << g_notices[0];
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].rfind("IPL_ERROR: ", 0), 0u) << g_lines[0];
    EXPECT_NE(g_lines[0].find("libpelorin-absent.so.7"), std::string::npos) << g_lines[0];

    pelorin::SetMissingLibraryNotice(previous);
    ipl::SetMessageHook(nullptr);
}

}  // namespace
