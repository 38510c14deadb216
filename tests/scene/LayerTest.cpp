// Layers: loading a picture into texels, writing it back, and the list's
// adding, removing, cloning and sequences.
#include <gtest/gtest.h>

#include <memory>

#include "ImageFile.h"
#include "LayerList.h"
#include "SceneFixtures.h"
#include "TexelTools.h"
#include "UploadPicture.h"
#include "UserMessages.h"

namespace pelorin {
namespace {

using test::SceneFolder;
using test::SolidPicture;
using test::WriteBmp;
using test::WriteSequence;

// In the texel checks below this colour appears as Rgba {10, 200, 30, 255}.
constexpr uint32_t kGreen = 0x0AC81E;  // (10, 200, 30)

// Counts a texel as cut out only when it is exactly magenta with alpha 0. A softened magenta that
// keeps its own colour bytes does not match.
bool IsKeyed(const TexelPicture& t, int row, int column) {
    return t.Get(row, column) == Rgba{255, 0, 255, 0};
}

// 1000 x 500 fitted into 512 x 512 uses scale 512 / 1000 = 0.512, giving 512 x 256 texels. The 256
// spare rows split as 128 above and 128 below: rows 0..127 and 384..511 are keyed, and rows
// 128..383 hold the picture.
TEST(LayerImage, WidePictureSitsCentredBetweenMagentaBands) {
    SceneFolder dir;
    SceneLayer layer;
    ASSERT_TRUE(
        layer.LoadImage(WriteBmp(dir, "wide.bmp", SolidPicture(1000, 500, kGreen)), 512, 512));
    const TexelPicture& t = *layer.Pixels();
    // Scale 0.512: 512 x 256 texels, 128 transparent magenta rows either side.
    for (int column : {0, 255, 511}) {
        EXPECT_TRUE(IsKeyed(t, 0, column));
        EXPECT_TRUE(IsKeyed(t, 127, column));
        EXPECT_EQ(t.Get(128, column), (Rgba{10, 200, 30, 255}));
        EXPECT_EQ(t.Get(383, column), (Rgba{10, 200, 30, 255}));
        EXPECT_TRUE(IsKeyed(t, 384, column));
        EXPECT_TRUE(IsKeyed(t, 511, column));
    }
    // loadWidth records the texel width the picture filled after fitting, here the full 512.
    EXPECT_EQ(layer.loadWidth, 512);
    // name keeps the full path that was loaded, not just the file name.
    EXPECT_EQ(layer.name, dir / "wide.bmp");
}

// Each size is fitted with a scale that leaves its edges part way through a texel. Any texel that
// is neither exact picture green nor keyed magenta counts as mixed.
TEST(LayerImage, EveryTexelIsPictureOrBackgroundWhateverTheSize) {
    // Sizes whose edges fall between texels: their edge samples must not
    // mix the picture with the magenta around it.
    const std::pair<int, int> sizes[] = {{600, 400}, {1200, 800}, {400, 300},
                                         {64, 64},   {640, 480},  {333, 517}};
    SceneFolder dir;
    for (const auto& [w, h] : sizes) {
        SceneLayer layer;
        const std::string name = std::to_string(w) + "x" + std::to_string(h) + ".bmp";
        ASSERT_TRUE(layer.LoadImage(WriteBmp(dir, name, SolidPicture(w, h, kGreen)), 512, 512));
        const TexelPicture& t = *layer.Pixels();
        int mixed = 0, picture = 0;
        for (int row = 0; row < 512; ++row)
            for (int column = 0; column < 512; ++column) {
                if (t.Get(row, column) == Rgba{10, 200, 30, 255})
                    ++picture;
                else if (!IsKeyed(t, row, column))
                    ++mixed;
            }
        EXPECT_EQ(mixed, 0) << name;
        // Requiring some picture texels keeps the check from passing on a layer that came out all
        // magenta.
        EXPECT_GT(picture, 0) << name;
    }
}

// At scale 1 each pixel maps to one texel. This test shows where the cut-out edge lies. 0xFF00FF
// and 0xFF00FE become alpha 0, and the second keeps its 254 blue. 0xFF00FD and 0xFE00FF stay
// opaque with their colours unchanged.
TEST(LayerImage, MagentaAndSoftenedMagentaAreCutOut) {
    SceneFolder dir;
    CImage picture = SolidPicture(512, 512, kGreen);  // scale 1: texel = pixel
    picture.SetPixelFast(10, 20, 0xFF00FF);
    picture.SetPixelFast(11, 20, 0xFF00FE);
    picture.SetPixelFast(12, 20, 0xFF00FD);
    picture.SetPixelFast(13, 20, 0xFE00FF);
    SceneLayer layer;
    ASSERT_TRUE(layer.LoadImage(WriteBmp(dir, "keyed.bmp", picture), 512, 512));
    const TexelPicture& t = *layer.Pixels();
    // Picture row 20 lands on texel row 491 because texel rows run bottom-up.
    const int row = 511 - 20;  // texel rows count from the bottom
    EXPECT_TRUE(IsKeyed(t, row, 10));
    EXPECT_EQ(t.Get(row, 11), (Rgba{255, 0, 254, 0}));
    EXPECT_EQ(t.Get(row, 12), (Rgba{255, 0, 253, 255}));
    EXPECT_EQ(t.Get(row, 13), (Rgba{254, 0, 255, 255}));
    EXPECT_EQ(t.Get(row, 14), (Rgba{10, 200, 30, 255}));
}

// The source puts x in red and y in green, so any flip, shift or swap on the way out shows. After
// loading and saving, the file must match the source once the two transparent pixels are set to
// full magenta.
TEST(LayerImage, SaveBmpWritesThePictureUpright) {
    SceneFolder dir;
    CImage picture(512, 512, 24);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            picture.SetPixelFast(x, y, static_cast<uint32_t>((x << 16) | (y << 8) | 7));
    picture.SetPixelFast(3, 4, 0xFF00FE);  // cut out: comes back magenta
    SceneLayer layer;
    ASSERT_TRUE(layer.LoadImage(WriteBmp(dir, "in.bmp", picture), 512, 512));
    // Texel row 502 is picture row 9, so zeroing this alpha erases pixel (8, 9). Saving turns it
    // into magenta like a keyed pixel.
    layer.Pixels()->At(511 - 9, 8)[3] = 0;  // erased by the brush: magenta too
    ASSERT_TRUE(layer.SaveBmp(dir / "out.bmp"));

    CImage back;
    ASSERT_TRUE(LoadImageFile(dir / "out.bmp", back));
    // The expected picture now matches what saving is shown to produce: both transparent pixels
    // become pure magenta.
    picture.SetPixelFast(3, 4, 0xFF00FF);
    picture.SetPixelFast(8, 9, 0xFF00FF);
    EXPECT_TRUE(back.SameContent(picture));
}

// An 8-bit picture filled with palette index 77 of the grey ramp loads as opaque grey 77, not as
// raw index values.
TEST(LayerImage, PalettePicturesLoadInColour) {
    SceneFolder dir;
    CImage grey(512, 512, 8, 77);
    SceneLayer layer;
    ASSERT_TRUE(layer.LoadImage(WriteBmp(dir, "grey.bmp", grey), 512, 512));
    EXPECT_EQ(layer.Pixels()->Get(100, 100), (Rgba{77, 77, 77, 255}));
}

// A failed load leaves the texels exactly as they were. It reports the failing path and still
// stores that path in name.
TEST(LayerImage, FailedLoadKeepsTheTexelsAndSaysWhich) {
    SceneFolder dir;
    SceneLayer layer;
    ASSERT_TRUE(layer.LoadImage(WriteBmp(dir, "a.bmp", SolidPicture(512, 512, kGreen)), 512, 512));
    const TexelPicture before = *layer.Pixels();
    RecordingMessageSink messages;
    EXPECT_FALSE(layer.LoadImage(dir / "missing.png", 512, 512));
    EXPECT_EQ(messages.messages,
              std::vector<std::string>{"loading <" + (dir / "missing.png") + "> failed"});
    EXPECT_EQ(*layer.Pixels(), before);
    EXPECT_EQ(layer.name, dir / "missing.png");
    // With name now the missing path, Reload also returns false.
    EXPECT_FALSE(layer.Reload());
}

// Each test gets its own folder and an empty list. Image writes a 100 x 80 green BMP under the
// given name and returns its path.
class LayerListTest : public ::testing::Test {
  protected:
    std::string Image(const std::string& name) {
        return WriteBmp(dir, name, SolidPicture(100, 80, kGreen));
    }
    SceneFolder dir;
    LayerList layers;
};

// count starts at -1 so the check below proves AddLayer wrote the sequence's image count, 3.
TEST_F(LayerListTest, NewLayersStandInFrontOfTheCameraAndOfTheEarlierOnes) {
    int count = -1;
    ASSERT_EQ(layers.AddLayer(Image("a.bmp"), "", 512, 512, LAYER_IMAGE), 0);
    ASSERT_EQ(layers.AddLayer("hello", "hello", 512, 512, LAYER_TEXT, Rgb{1, 2, 3}), 0);
    ASSERT_EQ(
        layers.AddLayer(WriteSequence(dir, "s.pip", 3), "", 512, 512, LAYER_SEQUENCE, {}, &count),
        0);
    EXPECT_EQ(count, 3);
    // Centred on the line of sight (plan x 220 is the middle of a bar from
    // 195), each nearer than the one before; a sequence behind them all.
    const std::array<float, 3> expected[] = {{195, 100, 0}, {195, 90, 0}, {217, 120, 0}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(layers.GetLayer(i)->position, expected[i]) << i;
    // A count of 8 image layers and a count of 30 text layers both give y 20.
    EXPECT_EQ(NewLayerPosition(LAYER_IMAGE, 8), (std::array<float, 3>{195, 20, 0}));
    EXPECT_EQ(NewLayerPosition(LAYER_TEXT, 30), (std::array<float, 3>{195, 20, 0}));
    const SceneLayer& text = *layers.GetLayer(1);
    // A text layer has no texels; its colour comes from the Rgb argument.
    EXPECT_EQ(text.isImage, 0);
    EXPECT_EQ(text.Pixels(), nullptr);
    EXPECT_EQ(text.colour, (Rgb{1, 2, 3}));
    const SceneLayer& sequence = *layers.GetLayer(2);
    EXPECT_EQ(sequence.name, dir / "s.pip");
    EXPECT_EQ(sequence.sequenceNames.size(), 3u);
    // An index past the end gives the last layer instead of null.
    EXPECT_EQ(layers.GetLayer(7), &sequence);  // past the end: the last layer
}

// The first sequence fixes sequenceLength at 3. A sequence of 4 is then refused, yet count still
// reports the 4 names it read, and the list and length stay as they were.
TEST_F(LayerListTest, SequencesMustAgreeUntilALayerIsRemoved) {
    ASSERT_EQ(layers.AddLayer(WriteSequence(dir, "three.pip", 3), "", 512, 512, LAYER_SEQUENCE), 0);
    RecordingMessageSink messages;
    int count = 0;
    EXPECT_EQ(layers.AddLayer(WriteSequence(dir, "four.pip", 4), "", 512, 512, LAYER_SEQUENCE, {},
                              &count),
              1);
    EXPECT_EQ(messages.messages, std::vector<std::string>{"nombre d'images incompatible..."});
    EXPECT_EQ(count, 4);
    EXPECT_EQ(layers.Count(), 1);
    EXPECT_EQ(layers.sequenceLength, 3);

    ASSERT_EQ(layers.AddLayer(Image("a.bmp"), "", 512, 512, LAYER_IMAGE), 0);
    // Removing layer 1, the image and not the sequence, still clears sequenceLength to -1. That
    // lets the next sequence set it again to 4.
    ASSERT_TRUE(layers.RemoveLayer(1));
    EXPECT_EQ(layers.sequenceLength, -1);
    // four.pip was written by the refused add above and is reused here.
    EXPECT_EQ(layers.AddLayer(dir / "four.pip", "", 512, 512, LAYER_SEQUENCE), 0);
    EXPECT_EQ(layers.sequenceLength, 4);
}

// Every case must fail with exactly these messages in this order and leave the list empty with no
// sequence length. For a file that loads, kind 9 fails with only the final message.
TEST_F(LayerListTest, FailedAddsLeaveTheListAsItWas) {
    // A sequence file with a title and a sub line but no name lines.
    test::WriteText(dir / "empty.pip", "Title: x\nsub 0 0 1 1\n");
    struct Case {
        std::string path;
        int kind;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {dir / "nothing.bmp",
         LAYER_IMAGE,
         {"loading <" + (dir / "nothing.bmp") + "> failed", "add_node failed"}},
        {dir / "none.pip",
         LAYER_SEQUENCE,
         {"Unable to open file", "loading <> failed", "add_node failed"}},
        // No names: the length it would fix is not kept either.
        {dir / "empty.pip", LAYER_SEQUENCE, {"loading <> failed", "add_node failed"}},
        {Image("a.bmp"), 9, {"add_node failed"}},
    };
    for (const Case& c : cases) {
        RecordingMessageSink messages;
        EXPECT_EQ(layers.AddLayer(c.path, "", 512, 512, c.kind), 1) << c.path;
        EXPECT_EQ(messages.messages, c.messages) << c.path;
        EXPECT_EQ(layers.Count(), 0);
        EXPECT_EQ(layers.sequenceLength, -1);
    }
}

// A clone takes the name "clone" plus its source index and shares the source's texel object by
// pointer. A texture id set on the source is therefore seen through the clone. Clones, text layers
// and negative indexes cannot be cloned. A layer that still has clones cannot be removed.
TEST_F(LayerListTest, ClonesShareTexelsAndCannotBeCloned) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_EQ(layers.AddLayer(Image(name), "", 512, 512, LAYER_IMAGE), 0);
    ASSERT_EQ(layers.AddLayer("words", "words", 512, 512, LAYER_TEXT), 0);
    std::string name;
    ASSERT_TRUE(layers.CloneLayer(2, name));
    EXPECT_EQ(name, "clone2");
    const SceneLayer& clone = *layers.GetLayer(4);
    EXPECT_EQ(clone.name, "clone2");
    EXPECT_EQ(clone.cloneSource, 2);
    EXPECT_EQ(clone.isClone, 1);
    EXPECT_EQ(clone.texels, layers.GetLayer(2)->texels);
    layers.GetLayer(2)->SetTextureId(42);
    EXPECT_EQ(clone.TextureId(), 42u);

    EXPECT_FALSE(layers.CloneLayer(4, name));  // a clone
    EXPECT_FALSE(layers.CloneLayer(3, name));  // a text
    EXPECT_FALSE(layers.CloneLayer(-1, name));
    EXPECT_EQ(layers.Count(), 5);
    EXPECT_TRUE(layers.HasClones(2));
    EXPECT_FALSE(layers.HasClones(1));
    EXPECT_FALSE(layers.RemoveLayer(2));  // remove its clones first
}

// Removing layer 0 renumbers the later layers. The clone's cloneSource drops from 1 to 0 and its
// name is rebuilt as clone0.
TEST_F(LayerListTest, ClonesKeepTheirSourceWhenALowerLayerGoes) {
    for (const char* name : {"a.bmp", "b.bmp"})
        ASSERT_EQ(layers.AddLayer(Image(name), "", 512, 512, LAYER_IMAGE), 0);
    std::string name;
    ASSERT_TRUE(layers.CloneLayer(1, name));
    // The weak pointer watches the shared texels without keeping them alive, so expiry shows when
    // the last owner goes.
    std::weak_ptr<LayerTexels> shared = layers.GetLayer(1)->texels;

    ASSERT_TRUE(layers.RemoveLayer(0));
    const SceneLayer& clone = *layers.GetLayer(1);
    EXPECT_EQ(clone.cloneSource, 0);
    EXPECT_EQ(clone.name, "clone0");
    EXPECT_EQ(clone.texels, layers.GetLayer(0)->texels);
    EXPECT_TRUE(layers.HasClones(0));
    EXPECT_FALSE(layers.HasClones(1));

    // The texels go with the last layer that uses them.
    ASSERT_TRUE(layers.RemoveLayer(1));
    // After the clone at index 1 is removed, the source at index 0 still owns the texels.
    // RemoveAll drops that last owner.
    EXPECT_FALSE(shared.expired());
    layers.RemoveAll();
    EXPECT_TRUE(shared.expired());
    EXPECT_EQ(layers.Count(), 0);
}

// SetSequenceFrame loads image i into every sequence layer and returns the indexes it changed.
// Here that is only layer 1, since layer 0 is a plain image. Its texels change in place: the
// centre goes from the black of frame 0 to red 40 for frame 2.
TEST_F(LayerListTest, SequenceFrameShowsImageIOfEverySequence) {
    ASSERT_EQ(layers.AddLayer(Image("a.bmp"), "", 512, 512, LAYER_IMAGE), 0);
    ASSERT_EQ(layers.AddLayer(WriteSequence(dir, "s.pip", 3), "", 512, 512, LAYER_SEQUENCE), 0);
    const TexelPicture& t = *layers.GetLayer(1)->Pixels();
    EXPECT_EQ(t.Get(256, 256), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(layers.SetSequenceFrame(2), std::vector<int>{1});
    EXPECT_EQ(t.Get(256, 256), (Rgba{40, 0, 0, 255}));
    EXPECT_EQ(layers.GetLayer(1)->sequencePath, dir / "s.pip");
    // Frame 3 is past the end of the 3-image sequence, so no layer changes.
    EXPECT_TRUE(layers.SetSequenceFrame(3).empty());  // past the sequence's end
}

// Transparency 50 becomes alpha 127 in the upload picture. It must survive every frame change,
// including the return to frame 0.
TEST_F(LayerListTest, SequenceFramesKeepTheLayersTransparency) {
    ASSERT_EQ(layers.AddLayer(WriteSequence(dir, "s.pip", 3), "", 512, 512, LAYER_SEQUENCE), 0);
    TexelTools tools(&layers);
    ASSERT_TRUE(tools.SetTransparency(0, 50));
    for (int frame : {1, 2, 0}) {
        EXPECT_EQ(layers.SetSequenceFrame(frame), std::vector<int>{0});
        TexelPicture shown;
        ASSERT_TRUE(MakeLayerUploadPicture(*layers.GetLayer(0), shown));
        EXPECT_EQ(shown.Get(256, 256)[3], 127) << frame;
    }
}

// Lines may end in CR LF. A name keeps its inner spaces, and a relative name is joined to the
// project file's folder while an absolute one is kept. A line starting namex is not a name line.
// The call returns the number of names.
TEST_F(LayerListTest, SequenceNamesAreReadWholeAndBesideTheirProject) {
    test::WriteText(dir / "rel.pip",
                    "Title: x\r\nname  frame one.bmp\r\nnamex no\r\nname /abs/two.bmp");
    SceneLayer layer;
    EXPECT_EQ(layer.ReadSequenceNames(dir / "rel.pip"), 2);
    EXPECT_EQ(layer.sequenceNames,
              (std::vector<std::string>{dir / "frame one.bmp", "/abs/two.bmp"}));

    std::string many = "Title: x\n";
    for (int i = 0; i < 60; ++i)
        many += "name /p" + std::to_string(i) + ".bmp\n";
    test::WriteText(dir / "many.pip", many);
    // Of 60 name lines only the first 50 are kept, so the last name is /p49.bmp.
    EXPECT_EQ(layer.ReadSequenceNames(dir / "many.pip"), 50);
    EXPECT_EQ(layer.sequenceNames.back(), "/p49.bmp");
}

}  // namespace
}  // namespace pelorin
