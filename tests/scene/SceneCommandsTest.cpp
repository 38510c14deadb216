// pelorin-cli scene and layer: the scene as JSON, the exit status of a scene
// that stops at a layer, and the layer picture written as BMP.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ImageFile.h"
#include "SceneFixtures.h"
#include "UserMessages.h"

namespace pelorin {
namespace {

using test::SceneFolder;
using test::SolidPicture;
using test::WriteBmp;
using test::WriteText;

// Captures everything the command prints to standard output into out and returns its exit code.
int RunCommand(int (*command)(const std::vector<std::string>&),
               const std::vector<std::string>& args, std::string* out) {
    testing::internal::CaptureStdout();
    const int rc = command(args);
    *out = testing::internal::GetCapturedStdout();
    return rc;
}

// ok.hsl holds four layers: an image with transparency, a text, a clone of layer 0 and a sequence.
// The JSON reports the header values and each layer's kind and details. For the text layer, police
// keeps only the first word of "two words".
TEST(SceneCommands, ScenePrintsEveryLayerAndFailsAtALayerThatCannotBeAdded) {
    SceneFolder dir;
    WriteBmp(dir, "a.bmp", SolidPicture(40, 30, 0x102030));
    test::WriteSequence(dir, "s.pip", 2);
    // The clone -1 and name lines open a layer; clone 0 opens a layer that clones layer 0.
    const std::string layers =
        "clone -1\nname 0 a.bmp\ntransparency 127\nclone -1\nname 1 two words\n"
        "text two words\npolice two words\ncolor 1 2 3\nclone 0\nname 2 clone0\n"
        "clone -1\nname 3 s.pip\n";
    WriteText(dir / "ok.hsl",
              "Title t\nFixedPoint 1 150\nNbImg2Calc 4\nAngle 20.5\nGround NULL\n" + layers);
    std::string out;
    ASSERT_EQ(RunCommand(cli::RunScene, {dir / "ok.hsl"}, &out), 0);
    const nlohmann::json scene = nlohmann::json::parse(out);
    EXPECT_EQ(scene["fixedPointMode"], 1);
    EXPECT_EQ(scene["fixedPointDistance"], 150);
    EXPECT_EQ(scene["imageCount"], 2);
    EXPECT_EQ(scene["angle"], 20.5);
    EXPECT_TRUE(scene["ground"].is_null());
    ASSERT_EQ(scene["layers"].size(), 4u);
    EXPECT_EQ(scene["layers"][0]["name"], dir / "a.bmp");
    EXPECT_EQ(scene["layers"][0]["transparency"], 127);
    EXPECT_EQ(scene["layers"][1]["kind"], 1);
    EXPECT_EQ(scene["layers"][1]["police"], "two");
    EXPECT_EQ(scene["layers"][1]["colour"], nlohmann::json({1, 2, 3}));
    EXPECT_EQ(scene["layers"][2]["kind"], 2);
    EXPECT_EQ(scene["layers"][2]["cloneSource"], 0);
    EXPECT_EQ(scene["layers"][3]["kind"], 3);
    EXPECT_EQ(scene["layers"][3]["sequenceCount"], 2);

    WriteText(dir / "bad.hsl",
              "Title t\nFixedPoint 0 100\nNbImg2Calc 4\nAngle 20\nGround NULL\n"
              "clone -1\nname 0 a.bmp\nclone -1\nname 0 gone.bmp\n");
    RecordingMessageSink messages;
    // The second layer of bad.hsl names a missing file. The command stops there with status 1, but
    // the JSON it still prints lists the one layer added before it.
    EXPECT_EQ(RunCommand(cli::RunScene, {dir / "bad.hsl"}, &out), 1);
    EXPECT_EQ(nlohmann::json::parse(out)["layers"].size(), 1u);
    EXPECT_EQ(messages.messages.back(), "Unable to add image or text");
    // A scene file that does not exist gives status 1, and no argument at all gives 2.
    EXPECT_EQ(RunCommand(cli::RunScene, {dir / "none.hsl"}, &out), 1);
    EXPECT_EQ(RunCommand(cli::RunScene, {}, &out), 2);
}

// 100 x 200 fitted into 512 x 512 uses scale 2.56, giving 256 x 512. The spare 256 columns split
// evenly: columns 0..127 and 384..511 are magenta and 128..383 hold the picture. Column 120 on row
// 256 is therefore magenta and column 200 is picture.
TEST(SceneCommands, LayerWritesTheFittedPicture) {
    SceneFolder dir;
    std::string out;
    const std::string in = WriteBmp(dir, "tall.bmp", SolidPicture(100, 200, 0x204060));
    ASSERT_EQ(RunCommand(cli::RunLayer, {in, "-o", dir / "layer.bmp"}, &out), 0);
    CImage layer;
    ASSERT_TRUE(LoadImageFile(dir / "layer.bmp", layer));
    ASSERT_EQ(layer.GetWidth(), 512u);
    EXPECT_EQ(layer.GetPixelFast(0, 256), 0xFF00FFu);  // magenta beside the picture
    EXPECT_EQ(layer.GetPixelFast(120, 256), 0xFF00FFu);
    EXPECT_EQ(layer.GetPixelFast(200, 256), 0x204060u);
    // A missing input gives status 1, and a missing -o output gives 2.
    EXPECT_EQ(RunCommand(cli::RunLayer, {dir / "missing.bmp", "-o", dir / "x.bmp"}, &out), 1);
    EXPECT_EQ(RunCommand(cli::RunLayer, {in}, &out), 2);
}

}  // namespace
}  // namespace pelorin
