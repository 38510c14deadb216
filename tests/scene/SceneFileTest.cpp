// The scene file: what is written, what is read back, and how the reader
// treats clones, texts, line ends, stray lines and layers that cannot be added.
#include <gtest/gtest.h>

#include "LayerList.h"
#include "SceneFile.h"
#include "SceneFixtures.h"
#include "UserMessages.h"

namespace pelorin {
namespace {

using test::ReadText;
using test::SceneFolder;
using test::SolidPicture;
using test::WriteBmp;
using test::WriteText;

// What the window and viewport would hear.
class RecordingListener : public SceneLoadListener {
  public:
    void HeaderRead(const SceneHeader& header) override {
        events.push_back("header " + header.groundPath);
    }
    void LayerAdded(int index, const std::string& shortName) override {
        events.push_back("added " + std::to_string(index) + " " + shortName);
    }
    void SequenceAdded(int imageCount) override {
        events.push_back("sequence " + std::to_string(imageCount));
    }
    void LayerCompleted(int index) override {
        events.push_back("completed " + std::to_string(index));
    }
    std::vector<std::string> events;
};

// Every scene that Load writes starts with these header lines. The tests later check three of
// them: NbImg2Calc 5 survives as imageCount, Angle 10 survives as angle, and Ground NULL gives an
// empty groundPath.
const char* const kHeader = "Title x\nFixedPoint 0 100\nNbImg2Calc 5\nAngle 10\nGround NULL\n";

class SceneFileTest : public ::testing::Test {
  protected:
    std::string Image(const std::string& name, uint32_t rgb = 0x336699) {
        return WriteBmp(dir, name, SolidPicture(64, 64, rgb));
    }
    // Overwrites the same scene.hsl on each call and loads it into the shared fixture list. The
    // per-case counts in ReaderRules show that each load replaces the layers of the previous one
    // instead of appending to them.
    SceneLoadStatus Load(const std::string& body) {
        WriteText(dir / "scene.hsl", kHeader + body);
        return LoadScene(layers, dir / "scene.hsl", header, &listener);
    }
    SceneFolder dir;
    LayerList layers;
    SceneHeader header;
    RecordingListener listener;
};

// The number after "name" gives the layer's kind as these tests use it: 0 for an image, 1 for a
// text, 2 for a clone and 3 for a sequence. A text layer's name and text are written in full, but
// its police is read back only up to the first space.
TEST_F(SceneFileTest, TwoWordTextIsWrittenWholeAndItsPoliceReadAsOneWord) {
    ASSERT_EQ(layers.AddLayer("hello world", "hello world", 512, 512, LAYER_TEXT), 0);
    ASSERT_TRUE(SaveScene(layers, dir / "t.hsl", header));
    EXPECT_EQ(ReadText(dir / "t.hsl"), "Title " + (dir / "t.hsl") +
                                           "\n"
                                           "FixedPoint 0 100\n"
                                           "NbImg2Calc 0\n"
                                           "Angle 0.000000\n"
                                           "Ground NULL\n"
                                           "clone -1\n"
                                           "name 1 hello world\n"
                                           "Image 0\n"
                                           "visible 1\n"
                                           "pos 195.000000 100.000000 0.000000\n"
                                           "rot 0.000000 0.000000 0.000000\n"
                                           "sca 1.000000 1.000000 1.000000\n"
                                           "transparency 0\n"
                                           "brightness 50.000000\n"
                                           "contrast 50.000000\n"
                                           "text hello world\n"
                                           "police hello world\n"
                                           "color 0 0 0\n");

    // Reading back a text gives only the header, added and completed events. No sequence event is
    // sent because there is no sequence.
    ASSERT_EQ(LoadScene(layers, dir / "t.hsl", header, &listener), SceneLoadStatus::Loaded);
    ASSERT_EQ(layers.Count(), 1);
    const SceneLayer& text = *layers.GetLayer(0);
    EXPECT_EQ(text.text, "hello world");
    EXPECT_EQ(text.name, "hello world");
    EXPECT_EQ(text.police, "hello");
    EXPECT_EQ(text.isImage, 0);
    EXPECT_TRUE(header.groundPath.empty());
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"header ", "added 0 hello world", "completed 0"}));
}

// Round trip with every kind of layer: image, coloured text, image, a clone of layer 2, and a
// three-picture sequence. Every non-default field is set before saving so that a lost or misplaced
// field shows in the text comparison.
TEST_F(SceneFileTest, ASceneWrittenReadAndWrittenAgainIsTheSameText) {
    int count = 0;
    ASSERT_EQ(layers.AddLayer(Image("a.bmp"), "", 512, 512, LAYER_IMAGE), 0);
    ASSERT_EQ(layers.AddLayer("hello", "hello", 512, 512, LAYER_TEXT, Rgb{200, 10, 20}), 0);
    ASSERT_EQ(layers.AddLayer(Image("b.bmp"), "", 512, 512, LAYER_IMAGE), 0);
    std::string cloneName;
    ASSERT_TRUE(layers.CloneLayer(2, cloneName));
    ASSERT_EQ(layers.AddLayer(test::WriteSequence(dir, "s.pip", 3), "", 512, 512, LAYER_SEQUENCE,
                              {}, &count),
              0);
    SceneLayer& first = *layers.GetLayer(0);
    first.position = {1.5f, -2.25f, 3.0f};
    first.rotation = {0.0f, -90.0f, 45.5f};
    first.scale = {2.0f, 0.5f, 1.0f};
    first.transparency = 127;
    first.brightness = 80.0f;
    first.contrast = 20.0f;
    first.visible = 0;
    // Layer 3 is the clone. It keeps its own placement even though it shares texels with layer 2.
    layers.GetLayer(3)->position = {7.0f, 8.0f, 9.0f};
    // The fields in order are cameraMode 1, fixedPointDistance 250, imageCount 8, angle 12.5, the
    // ground picture and sequenceMode false. Reading the file back changes the last one and
    // imageCount.
    header = {1, 250, 8, 12.5f, Image("ground.bmp"), false};

    ASSERT_TRUE(SaveScene(layers, dir / "r.hsl", header));
    const std::string written = ReadText(dir / "r.hsl");
    EXPECT_NE(written.find("FixedPoint 1 250\nNbImg2Calc 8\nAngle 12.500000\nGround " +
                           (dir / "ground.bmp") + "\n"),
              std::string::npos);
    // A clone is written with the index of its source (2) and the short name "clone2" in place of
    // a path.
    EXPECT_NE(written.find("clone 2\nname 2 clone2\n"), std::string::npos);
    EXPECT_NE(written.find("clone -1\nname 3 " + (dir / "s.pip") + "\n"), std::string::npos);

    SceneHeader readBack;
    ASSERT_EQ(LoadScene(layers, dir / "r.hsl", readBack, &listener), SceneLoadStatus::Loaded);
    EXPECT_EQ(readBack.cameraMode, 1);
    EXPECT_EQ(readBack.fixedPointDistance, 250);
    EXPECT_EQ(readBack.imageCount, 3);  // the sequence's
    EXPECT_EQ(readBack.angle, 12.5f);
    EXPECT_EQ(readBack.groundPath, dir / "ground.bmp");
    // Loading the sequence layer switches sequenceMode on and replaces the written imageCount of 8
    // with the sequence's 3.
    EXPECT_TRUE(readBack.sequenceMode);
    ASSERT_EQ(layers.Count(), 5);
    // After loading, the clone points at the same texels as its source, not at a copy.
    EXPECT_EQ(layers.GetLayer(3)->texels, layers.GetLayer(2)->texels);
    EXPECT_EQ(layers.GetLayer(1)->colour, (Rgb{200, 10, 20}));
    // The stored transparency is the layer's look, not its texels'.
    EXPECT_EQ(layers.GetLayer(0)->transparency, 127);
    EXPECT_EQ(layers.GetLayer(0)->Pixels()->Get(256, 256)[3], 255);
    // For the sequence layer, the "sequence 3" event comes before its "added" event. Every other
    // layer gives only added then completed, in index order.
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{
                  "header " + (dir / "ground.bmp"), "added 0 a.bmp", "completed 0", "added 1 hello",
                  "completed 1", "added 2 b.bmp", "completed 2", "added 3 clone2", "completed 3",
                  "sequence 3", "added 4 s.pip", "completed 4"}));

    // Puts back the imageCount that the load replaced, so the second save can match the first byte
    // for byte.
    readBack.imageCount = 8;
    ASSERT_TRUE(SaveScene(layers, dir / "r.hsl", readBack));
    EXPECT_EQ(ReadText(dir / "r.hsl"), written);
}

// The layer's text ends in "pip", yet loading keeps it a plain text, raises no message and still
// reads the image layer after it.
TEST_F(SceneFileTest, TextEndingInPipStaysATextAndTheLayersAfterItAreRead) {
    ASSERT_EQ(layers.AddLayer("hello pip", "hello pip", 512, 512, LAYER_TEXT), 0);
    ASSERT_EQ(layers.AddLayer(Image("after.bmp"), "", 512, 512, LAYER_IMAGE), 0);
    ASSERT_TRUE(SaveScene(layers, dir / "pip.hsl", header));

    RecordingMessageSink messages;
    ASSERT_EQ(LoadScene(layers, dir / "pip.hsl", header, &listener), SceneLoadStatus::Loaded);
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(layers.Count(), 2);
    EXPECT_EQ(layers.GetLayer(0)->isImage, 0);
    EXPECT_EQ(layers.GetLayer(0)->isSequence, 0);
    EXPECT_EQ(layers.GetLayer(0)->text, "hello pip");
    EXPECT_EQ(layers.GetLayer(1)->name, dir / "after.bmp");
    EXPECT_FALSE(header.sequenceMode);
}

// These two optional lines sit between Ground and the first clone line. The listener still reports
// an empty ground path, because Ground is NULL here.
TEST_F(SceneFileTest, BackgroundAndCameraHeightComeBeforeTheFirstLayer) {
    ASSERT_EQ(layers.AddLayer(Image("a.bmp"), "", 512, 512, LAYER_IMAGE), 0);
    header.hasBackground = true;
    header.background = {10, 20, 30};
    header.cameraHeight = 70;
    ASSERT_TRUE(SaveScene(layers, dir / "s.hsl", header));
    const std::string text = ReadText(dir / "s.hsl");
    EXPECT_NE(text.find("Ground NULL\nBackground 10 20 30\nCameraHeight 70\nclone -1\n"),
              std::string::npos);

    SceneHeader readBack;
    ASSERT_EQ(LoadScene(layers, dir / "s.hsl", readBack, &listener), SceneLoadStatus::Loaded);
    EXPECT_TRUE(readBack.hasBackground);
    EXPECT_EQ(readBack.background, (Rgb{10, 20, 30}));
    EXPECT_EQ(readBack.cameraHeight, 70);
    EXPECT_EQ(layers.Count(), 1);
    EXPECT_EQ(listener.events.front(), "header ");

    // Files without them, or with them in a layer's lines, give none.
    SceneHeader none;
    // The same two lines placed after a layer's name line are ignored for the header. This leaves
    // hasBackground false and cameraHeight at -1, which marks that no camera height was given.
    Load("clone -1\nname 0 " + Image("b.bmp") + "\nBackground 1 2 3\nCameraHeight 9\n");
    ASSERT_EQ(LoadScene(layers, dir / "scene.hsl", none), SceneLoadStatus::Loaded);
    EXPECT_FALSE(none.hasBackground);
    EXPECT_EQ(none.cameraHeight, -1);
}

TEST_F(SceneFileTest, ReaderRules) {
    const std::string a = Image("a.bmp");
    const std::string b = Image("b.bmp");
    struct Case {
        const char* what;
        std::string body;
        SceneLoadStatus status;
        int count;
        std::vector<std::string> messages;
    };
    // Each case gives the body after kHeader, the expected status, the expected layer count and
    // the user messages in the order they are raised.
    const Case cases[] = {
        {"last line without a line break", "clone -1\nname 0 " + a, SceneLoadStatus::Loaded, 1, {}},
        {"CR LF", "clone -1\r\nname 0 " + a + "\r\nvisible 0\r\n", SceneLoadStatus::Loaded, 1, {}},
        {"a name without its clone line clones layer 0",
         "clone -1\nname 0 " + a + "\nname 0 " + b + "\n",
         SceneLoadStatus::Loaded,
         2,
         {}},
        {"stop at the first layer that cannot be added",
         "clone -1\nname 0 " + a + "\nclone -1\nname 0 " + (dir / "gone.bmp") +
             "\nclone -1\nname 0 " + b + "\n",
         SceneLoadStatus::StoppedAtLayer,
         1,
         {"loading <" + (dir / "gone.bmp") + "> failed", "add_node failed",
          "Unable to add image or text"}},
        {"a clone of a text",
         "clone -1\nname 1 hi\nclone 0\nname 2 clone0\n",
         SceneLoadStatus::StoppedAtLayer,
         1,
         {"Unable to clone image"}},
        {"a sequence that cannot be read",
         "clone -1\nname 3 nowhere.pip\n",
         SceneLoadStatus::StoppedAtLayer,
         0,
         {"Unable to open file", "loading <> failed", "add_node failed", "Unable to add pip elem"}},
        {"property lines before the first layer",
         "pos 1 2 3\nvisible 0\n",
         SceneLoadStatus::Loaded,
         0,
         {}},
    };
    for (const Case& c : cases) {
        // A new sink for each case keeps one case's messages out of the next case's comparison.
        RecordingMessageSink messages;
        EXPECT_EQ(Load(c.body), c.status) << c.what;
        EXPECT_EQ(layers.Count(), c.count) << c.what;
        EXPECT_EQ(messages.messages, c.messages) << c.what;
    }
    // The last case's layers: none. The earlier ones, checked on their own:
    Load("clone -1\nname 0 " + a);
    EXPECT_EQ(layers.GetLayer(0)->name, a);
    // CR before LF is dropped, so the name equals the path and "visible 0" is still parsed.
    Load("clone -1\r\nname 0 " + a + "\r\nvisible 0\r\n");
    EXPECT_EQ(layers.GetLayer(0)->name, a);
    EXPECT_EQ(layers.GetLayer(0)->visible, 0);
    // The second name line has no clone line of its own. It becomes a clone of layer 0 instead of
    // a new image.
    Load("clone -1\nname 0 " + a + "\nname 0 " + b + "\n");
    EXPECT_EQ(layers.GetLayer(1)->isClone, 1);
    EXPECT_EQ(layers.GetLayer(1)->cloneSource, 0);
}

TEST_F(SceneFileTest, PropertyLinesChangeOnlyTheirOwnField) {
    // "what 5" is an unknown key and is skipped. The header values from kHeader stay untouched.
    ASSERT_EQ(Load("clone -1\nname 1 some text\nbrightness 70.5\ncolor 300 -1 7 9\n"
                   "pos 1 2 nan\nsca 3\ntext  two  words \npolice first second\nwhat 5\n"),
              SceneLoadStatus::Loaded);
    const SceneLayer& layer = *layers.GetLayer(0);
    EXPECT_EQ(layer.brightness, 70.5f);
    // Each colour value is cut to its low byte: 300 becomes 44, -1 becomes 255 and 7 stays 7. The
    // fourth number, 9, is ignored.
    EXPECT_EQ(layer.colour, (Rgb{44, 255, 7}));  // each value in its own byte
    // "nan" leaves z at 0, while x and y take 1 and 2.
    EXPECT_EQ(layer.position, (std::array<float, 3>{1, 2, 0}));
    // "sca 3" sets only x. The y and z scales keep their 1.
    EXPECT_EQ(layer.scale, (std::array<float, 3>{3, 1, 1}));
    // The space after the key and the extra space before "two" are dropped, but inner and trailing
    // spaces are kept.
    EXPECT_EQ(layer.text, "two  words ");
    EXPECT_EQ(layer.police, "first");
    EXPECT_EQ(header.imageCount, 5);
    EXPECT_EQ(header.angle, 10.0f);
}

// Relative paths in the ground, image and sequence lines are joined to the scene file's folder,
// not to the working directory.
TEST_F(SceneFileTest, PathsAreTakenBesideTheScene) {
    Image("rel.bmp");
    test::WriteSequence(dir, "rel.pip", 2);
    WriteText(dir / "scene.hsl", std::string("Title x\nFixedPoint 0 100\nNbImg2Calc 5\n"
                                             "Angle 10\nGround rel.bmp\nclone -1\n"
                                             "name 0 rel.bmp\nclone -1\nname 3 rel.pip\n"));
    ASSERT_EQ(LoadScene(layers, dir / "scene.hsl", header), SceneLoadStatus::Loaded);
    EXPECT_EQ(header.groundPath, dir / "rel.bmp");
    EXPECT_EQ(layers.GetLayer(0)->name, dir / "rel.bmp");
    EXPECT_EQ(layers.GetLayer(1)->sequencePath, dir / "rel.pip");
}

TEST_F(SceneFileTest, FailuresKeepTheOlderFileAndAnEmptyScene) {
    ASSERT_EQ(layers.AddLayer(Image("a.bmp"), "", 512, 512, LAYER_IMAGE), 0);
    WriteText(dir / "old.hsl", "older");
    // A name containing a line break cannot be written, so saving over old.hsl fails and the older
    // text stays in place.
    layers.GetLayer(0)->name = "two\nlines";
    {
        RecordingMessageSink messages;
        EXPECT_FALSE(SaveScene(layers, dir / "old.hsl", header));
        // A folder that does not exist gives the same message as the bad name.
        EXPECT_FALSE(SaveScene(layers, dir / "no/such/folder.hsl", header));
        EXPECT_EQ(messages.messages,
                  (std::vector<std::string>{"Unable to create file", "Unable to create file"}));
    }
    EXPECT_EQ(ReadText(dir / "old.hsl"), "older");

    RecordingMessageSink messages;
    EXPECT_EQ(LoadScene(layers, dir / "missing.hsl", header), SceneLoadStatus::CannotOpen);
    // Applying the operator to an empty name gives the folder's own path, which cannot be opened
    // as a scene.
    EXPECT_EQ(LoadScene(layers, dir.operator/(""), header), SceneLoadStatus::CannotOpen);
    EXPECT_EQ(messages.messages,
              (std::vector<std::string>{"Unable to open file", "Unable to open file"}));
    // The image added at the start is gone, so a load that cannot open its file still leaves the
    // list empty.
    EXPECT_EQ(layers.Count(), 0);
}

}  // namespace
}  // namespace pelorin
