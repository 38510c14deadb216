// The project file: what is written, what is read back, and how the reader
// treats line ends, missing numbers, bad values and unreadable views.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PrintProject.h"
#include "ProjectFixtures.h"
#include "UserMessages.h"

namespace pelorin {
namespace {

using test::PatternPicture;
using test::TempFolder;
using test::WriteBmp;

// Reads in binary mode so CR bytes come back as written and the saved text can be compared byte
// for byte.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes in binary mode so each "\n" lands as one LF byte and the tests choose LF or CR LF
// themselves; the temporary stream closes at the end of the statement, before any load.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Header for hand-written files: zone, mode, print size, lens, flip code.
std::string Header(const std::string& flip = "1", int mode = 0) {
    // With the defaults, flip "1" reads back as no flip and index 0, the print width is 12.5 and
    // lens 75 becomes settings.lpi, as the line-end test checks.
    return "Title: x.pip\nsub 1 2 300 200\nmode " + std::to_string(mode) +
           "\ndim 12.500000 8.000000\nlens 75.000000\nflip " + flip + "\n";
}

TEST(PipFile, WritesTheProjectAsKeywordLines) {
    TempFolder dir;
    PrintProject project;
    const std::string view = WriteBmp(dir, "a.bmp", PatternPicture(94, 76));
    ASSERT_EQ(project.AddView(view, "a.bmp"), 0);
    ViewEntry& v = *project.GetView(0);
    // The last slot holds the largest int32 to show it is written whole, with no overflow or
    // truncation.
    v.posx = {0, 1, -2, 3, 2147483647};
    v.angle[1] = 0.002f;
    v.zoom[3] = 1.005f;
    project.sub = {10, 20, 410, 320};
    project.mode = kModeZone;
    const std::string path = dir / "p.pip";
    ASSERT_TRUE(project.SaveProject(path, 14.0f, 10.0f, 62.4f, 2));
    // The Title line carries the full save path, and mode kModeZone is written as 2. The lens
    // 62.4f prints as 62.400002 because six decimals show the float nearest to 62.4. The fixed_x
    // 235 and fixed_y 190 are the values AddView gave the 94 by 76 picture.
    EXPECT_EQ(ReadText(path), "Title: " + path +
                                  "\nsub 10 20 410 320\nmode 2\ndim 14.000000 10.000000\n"
                                  "lens 62.400002\nflip 2\nname " +
                                  view +
                                  "\nposx 0 1 -2 3 2147483647\nposy 0 0 0 0 0\n"
                                  "angle 0.000000 0.002000 0.000000 0.000000 0.000000\n"
                                  "zoom 1.000000 1.000000 1.000000 1.005000 1.000000\n"
                                  "fixed_x 235\nfixed_y 190\n");
}

TEST(PipFile, RoundTripKeepsEverySlotFixedPointAndPath) {
    TempFolder dir;
    // A path with spaces, and one far longer than 199 characters.
    std::filesystem::path deep = dir.Path();
    // Six folders of 40 characters plus separators already pass 240 characters, so the path is
    // well over 199 and any fixed-size buffer would cut it.
    for (int i = 0; i < 6; ++i)
        deep /= std::string(40, char('a' + i));
    std::filesystem::create_directories(deep);
    const std::string spaced = WriteBmp(dir, "my view 1.bmp", PatternPicture(94, 76));
    const std::string longPath = (deep / "long view.bmp").string();
    ASSERT_GT(longPath.size(), 250u);
    ASSERT_TRUE(PatternPicture(60, 80).Save(longPath));

    PrintProject saved;
    ASSERT_EQ(saved.AddView(spaced, "s"), 0);
    ASSERT_EQ(saved.AddView(longPath, "l"), 0);
    for (int i = 0; i < 2; ++i) {
        ViewEntry& v = saved.views[i];
        for (int k = 0; k < kSlotCount; ++k) {
            // Second view, slot 4: posx 11, posy -14, angle -0.01, zoom 1.01, so signs and both
            // views' values are all checked.
            v.posx[k] = 10 * i + k - 3;
            v.posy[k] = -(10 * i + k);
            v.angle[k] = 0.002f * (k + 1) * (i ? -1 : 1);
            v.zoom[k] = 1.0f + 0.005f * k - 0.01f * i;
        }
        v.fixed_x = 100 + i;
        v.fixed_y = 50 - i;
    }
    saved.sub = {5, 6, 400, 300};
    const std::string path = dir / "round trip.pip";
    // Flip code 1 here is the value the flip test maps to no flip and index 0.
    ASSERT_TRUE(saved.SaveProject(path, 21.5f, 14.25f, 40.0f, 1));

    PrintProject loaded;
    PrintSettings settings;
    std::vector<std::pair<int, std::string>> reported;
    const ProjectLoadResult r = loaded.LoadProject(
        path, settings, [&](int i, const std::string& name) { reported.emplace_back(i, name); });
    EXPECT_TRUE(r.headerRead);
    EXPECT_TRUE(r.complete);
    // The mode saved in the file is reported in savedMode, while the project itself is put in
    // kModeLoading whatever was saved.
    EXPECT_EQ(r.savedMode, 0);
    EXPECT_EQ(r.flipIndex, 0);
    EXPECT_FALSE(settings.flip);
    EXPECT_EQ(settings.printWidthCm, 21.5f);
    EXPECT_EQ(settings.printHeightCm, 14.25f);
    EXPECT_EQ(settings.acceptedWidthCm, 14.0f);  // the accepted size is not read
    EXPECT_EQ(settings.lpi, 40.0f);
    EXPECT_EQ(loaded.mode, kModeLoading);
    EXPECT_EQ(loaded.sub, saved.sub);
    ASSERT_EQ(loaded.viewCount, 2);
    // The callback gets each view's index and its short name, in file order.
    EXPECT_EQ(reported, (std::vector<std::pair<int, std::string>>{{0, "my view 1.bmp"},
                                                                  {1, "long view.bmp"}}));
    for (int i = 0; i < 2; ++i) {
        const ViewEntry& a = saved.views[i];
        const ViewEntry& b = loaded.views[i];
        EXPECT_EQ(b.path, a.path);
        EXPECT_EQ(b.posx, a.posx);
        EXPECT_EQ(b.posy, a.posy);
        // Six decimals carry angles and zooms to within half a millionth.
        for (int k = 0; k < kSlotCount; ++k) {
            EXPECT_NEAR(b.angle[k], a.angle[k], 5e-7);
            EXPECT_NEAR(b.zoom[k], a.zoom[k], 5e-7);
        }
        EXPECT_EQ(b.fixed_x, a.fixed_x);
        EXPECT_EQ(b.fixed_y, a.fixed_y);
        // The preview is made when first asked for, from the same file.
        EXPECT_TRUE(b.sourceImage.IsEmpty());
        EXPECT_TRUE(loaded.SourceOf(i)->SameContent(a.sourceImage));
    }
}

TEST(PipFile, AProjectOfManyViewsComesBackWhole) {
    TempFolder dir;
    std::string text = Header();
    const int count = 300;
    // 300 views, each tagged with its own fixed_x, show that no fixed view limit cuts the list and
    // that parameters stay with the latest name.
    for (int i = 0; i < count; ++i)
        text += "name " + WriteBmp(dir, "v" + std::to_string(i) + ".bmp", PatternPicture(8, 6)) +
                "\nfixed_x " + std::to_string(i) + "\n";
    WriteText(dir / "many.pip", text);
    PrintProject project;
    // A project that already had content before loading must still end with exactly the views in
    // the file.
    project.ResetProject(16, 12);
    PrintSettings settings;
    int listed = 0;
    RecordingMessageSink messages;
    const ProjectLoadResult result = project.LoadProject(
        dir / "many.pip", settings, [&listed](int, const std::string&) { ++listed; });
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(project.viewCount, count);
    EXPECT_EQ(listed, count);
    EXPECT_EQ(project.views.back().fixed_x, count - 1);
    // The sink records user messages while it lives; a clean load of many views must raise none.
    EXPECT_TRUE(messages.messages.empty());
}

TEST(PipFile, ReaderTakesLineEndsAsTheyComeAndKeepsTheWholePath) {
    TempFolder dir;
    const std::string view = WriteBmp(dir, "v.bmp", PatternPicture(94, 76));
    const std::string params = "posx 1 2 3 4 5\nposy 5 4 3 2 1\nfixed_x 7\nfixed_y 8\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"LF", Header() + "name " + view + "\n" + params},
        {"CR LF",
         [&] {
             // Every "\n" becomes "\r\n", header lines included, so each number is read with a
             // trailing CR and the path must lose that CR.
             std::string t = Header() + "name " + view + "\n" + params, out;
             for (char c : t)
                 out += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return out;
         }()},
        // The last line without a line feed keeps its last character.
        {"no final line feed", Header() + params + "name " + view},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(dir / "p.pip", c.text);
        PrintProject project;
        PrintSettings settings;
        const ProjectLoadResult r = project.LoadProject(dir / "p.pip", settings);
        EXPECT_TRUE(r.complete);
        ASSERT_EQ(project.viewCount, 1);
        EXPECT_EQ(project.views[0].path, view);
        EXPECT_EQ(project.views[0].shortName, "v.bmp");
        EXPECT_EQ(project.sub, (std::array<int32_t, 4>{1, 2, 300, 200}));
        EXPECT_EQ(settings.printWidthCm, 12.5f);
        EXPECT_EQ(settings.lpi, 75.0f);
    }
    // With the parameters after the name they belong to the view.
    PrintProject project;
    PrintSettings settings;
    // The CR LF text has the parameters after the name, so "fixed_y 8\r" must still parse as 8.
    WriteText(dir / "p.pip", cases[1].text);
    project.LoadProject(dir / "p.pip", settings);
    ASSERT_EQ(project.viewCount, 1);
    EXPECT_EQ(project.views[0].posx, (std::array<int32_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(project.views[0].fixed_y, 8);
}

TEST(PipFile, ShortNameIsThePartAfterTheLastSeparator) {
    // Both "/" and "\\" count as separators on any platform, and mixed ones take whichever comes
    // last.
    EXPECT_EQ(ShortNameOf("/home/u/pics/a b.jpg"), "a b.jpg");
    EXPECT_EQ(ShortNameOf("c:\\temp\\webcam3.bmp"), "webcam3.bmp");
    EXPECT_EQ(ShortNameOf("d/e\\f.png"), "f.png");
    EXPECT_EQ(ShortNameOf("plain.bmp"), "plain.bmp");
}

TEST(PipFile, FlipValueSelectsTheLensUse) {
    TempFolder dir;
    struct Case {
        const char* value;
        bool flip;
        int flipIndex;
    } cases[] = {{"1", false, 0},
                 {"2", true, 1},
                 {"0", true, -1},
                 {"7", true, -1},
                 {"-2147483648", true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WriteText(dir / "p.pip", Header(c.value));
        PrintProject project;
        PrintSettings settings;
        const ProjectLoadResult r = project.LoadProject(dir / "p.pip", settings);
        EXPECT_TRUE(r.headerRead);
        EXPECT_EQ(settings.flip, c.flip);
        EXPECT_EQ(r.flipIndex, c.flipIndex);
    }
}

TEST(PipFile, BadParameterLinesChangeOnlyWhatTheyCanSay) {
    TempFolder dir;
    const std::string view = WriteBmp(dir, "v.bmp", PatternPicture(94, 76));
    WriteText(dir / "p.pip",
              Header() +
                  "posx 9 9 9 9 9\n"  // before any view: nobody's
                  "name " +
                  view +
                  "\n"
                  "posx 1 2\n"               // missing numbers keep their fields
                  "posy 4 x 6 7 8\n"         // reading stops at the first non-number
                  "angle 0.1 nan 0.2 0 0\n"  // not finite: the whole line is refused
                  "zoom 1.5 inf 1 1 1\n"
                  "zoom 2.0 1.25\n"
                  "colour 3\n"  // unknown keyword
                  "fixed_x\n");
    PrintProject project;
    PrintSettings settings;
    const ProjectLoadResult r = project.LoadProject(dir / "p.pip", settings);
    // Bad parameter lines never stop the load; each one only changes the fields it could read.
    EXPECT_TRUE(r.complete);
    ASSERT_EQ(project.viewCount, 1);
    const ViewEntry& v = project.views[0];
    EXPECT_EQ(v.posx, (std::array<int32_t, 5>{1, 2, 0, 0, 0}));
    EXPECT_EQ(v.posy, (std::array<int32_t, 5>{4, 0, 0, 0, 0}));
    // The NaN refuses the whole angle line, so even the 0.1 before it is dropped. Likewise "zoom
    // 1.5 inf" is dropped and only the later "zoom 2.0 1.25" writes its two slots.
    EXPECT_EQ(v.angle, (std::array<float, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(v.zoom, (std::array<float, 5>{2.0f, 1.25f, 1, 1, 1}));
    // A keyword with no number leaves fixed_x at the 235 AddView gave this picture.
    EXPECT_EQ(v.fixed_x, 235);
}

TEST(PipFile, AViewThatFailsStopsTheReading) {
    TempFolder dir;
    const std::string first = WriteBmp(dir, "first.bmp", PatternPicture(94, 76));
    const std::string third = WriteBmp(dir, "third.bmp", PatternPicture(94, 76));
    const std::string overlong = "/" + std::string(5000, 'x') + ".bmp";
    // Both a missing file and a 5000-character path make the second view fail.
    for (const std::string& bad : {dir / "gone.bmp", overlong}) {
        WriteText(dir / "p.pip", Header("2", 3) + "name " + first + "\nposx 1 1 1 1 1\nname " +
                                     bad + "\nposx 2 2 2 2 2\nname " + third + "\n");
        PrintProject project;
        PrintSettings settings;
        RecordingMessageSink messages;
        int reported = 0;
        const ProjectLoadResult r = project.LoadProject(
            dir / "p.pip", settings, [&](int, const std::string&) { ++reported; });
        // The header is kept, so flip "2" still sets settings.flip, but loading stops at the
        // failed view. The "posx 2" line after it and the third view are never read. The first
        // view's posx line, read before the failure, stays applied.
        EXPECT_TRUE(r.headerRead);
        EXPECT_FALSE(r.complete);
        EXPECT_TRUE(settings.flip);  // the header still counts
        ASSERT_EQ(project.viewCount, 1);
        EXPECT_EQ(reported, 1);
        EXPECT_EQ(project.views[0].posx[4], 1);
        // Exactly one user message appears for the whole failed load.
        EXPECT_EQ(messages.messages, std::vector<std::string>{"Loading failed"});
    }
}

TEST(PipFile, UnreadableFileReadsNothingAndSaysNothing) {
    TempFolder dir;
    PrintProject project;
    PrintSettings settings;
    RecordingMessageSink messages;
    // An absent file fails before the header, raises no message, and leaves the settings at their
    // defaults.
    const ProjectLoadResult r = project.LoadProject(dir / "absent.pip", settings);
    EXPECT_FALSE(r.headerRead);
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(settings.lpi, PrintSettings{}.lpi);
}

TEST(PipFile, FailedSaveKeepsThePreviousFile) {
    TempFolder dir;
    PrintProject project;
    ASSERT_EQ(project.AddView(WriteBmp(dir, "a.bmp", PatternPicture(94, 76)), "a"), 0);
    const std::string path = dir / "p.pip";
    WriteText(path, "previous");
    RecordingMessageSink messages;
    // A view path with a line break cannot be written as one line.
    project.views[0].path += "\nfixed_x 1";
    EXPECT_FALSE(project.SaveProject(path, 14, 10, 62.4f, 1));
    EXPECT_FALSE(project.SaveProject(dir / "no such folder/p.pip", 14, 10, 62.4f, 1));
    // Each refused save, the unwritable path and the missing folder, raises its own message.
    EXPECT_EQ(messages.messages,
              (std::vector<std::string>{"Unable to create file", "Unable to create file"}));
    // Neither failed save may touch the existing file.
    EXPECT_EQ(ReadText(path), "previous");
}

}  // namespace
}  // namespace pelorin
