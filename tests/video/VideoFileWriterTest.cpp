// The video file writer's promise to both its users: a write that fails at
// any step leaves an earlier file at the path as it was and no temporary
// beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "VideoFileWriter.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// Each frame of these caps is 32 x 16 pixels of 3 bytes, so 1536 bytes; kFrameBytes must change
// with kCaps.
constexpr const char* kCaps = "video/x-raw,format=BGR,width=32,height=16";
constexpr size_t kFrameBytes = 32 * 3 * 16;

// Reads the whole file as bytes so it can be compared with what was written before the failed
// attempt.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry in the folder, so that a leftover temporary beside the clip shows up.
std::vector<fs::path> Listing(const fs::path& dir) {
    return {fs::directory_iterator(dir), fs::directory_iterator()};
}

TEST(VideoFileWriter, AFailedWriteKeepsTheEarlierFileAndLeavesNoTemporary) {
    struct Case {
        const char* what;
        const char* tail;
        size_t frameBytes;  // what each of the three frames holds
        bool opens;
    };
    // The first two cases fail at Open, before any frame; the third opens and then fails while
    // encoding, since each frame holds only 768 of the 1536 bytes its caps promise.
    const Case cases[] = {
        {"an encoder that is not installed", "noencoderofthisname ! avimux", kFrameBytes, false},
        {"a property the encoder lacks", "jpegenc nosuchproperty=1 ! avimux", kFrameBytes, false},
        {"frames shorter than their caps", "jpegenc ! avimux", kFrameBytes / 2, true},
    };
    const fs::path dir = fs::path(testing::TempDir()) / "writer-failures";
    fs::create_directories(dir);
    const fs::path path = dir / "clip.avi";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a file holding "earlier", which the failed write must leave
        // untouched.
        std::ofstream(path, std::ios::binary) << "earlier";
        {
            // The writer is destroyed at the end of this block, so the checks below see the folder
            // after any cleanup it does.
            VideoFileWriter file(path.string());
            ASSERT_EQ(file.Open(kCaps, {4, 1}, c.tail), c.opens);
            if (c.opens) {
                const std::vector<char> pixels(c.frameBytes, '\x40');
                for (long i = 0; i < 3; ++i)
                    file.Add(pixels.data(), pixels.size(), i);
                EXPECT_EQ(file.Finish(), VideoFileWriter::Outcome::NotEncoded);
            }
        }
        EXPECT_EQ(Contents(path), "earlier");
        // Only the clip itself may remain in the folder.
        EXPECT_EQ(Listing(dir), std::vector<fs::path>{path});
    }
}

TEST(VideoFileWriter, AWriterLeftUnfinishedRemovesItsTemporary) {
    const fs::path dir = fs::path(testing::TempDir()) / "writer-abandoned";
    fs::create_directories(dir);
    {
        VideoFileWriter file((dir / "clip.webm").string());
        ASSERT_TRUE(file.Open(kCaps, {12, 1}, "vp8enc deadline=1 ! webmmux"));
        const std::vector<char> pixels(kFrameBytes, '\x20');
        ASSERT_TRUE(file.Add(pixels.data(), pixels.size(), 0));
        EXPECT_FALSE(Listing(dir).empty());  // the temporary, being written
    }
    // Leaving the block destroyed the writer without Finish, so neither a clip nor a temporary may
    // remain.
    EXPECT_TRUE(Listing(dir).empty());
}

TEST(VideoFileWriter, AFolderThatIsNotThereIsRefusedAtOpen) {
    VideoFileWriter file((fs::path(testing::TempDir()) / "no-such-folder" / "clip.avi").string());
    EXPECT_FALSE(file.Open(kCaps, {4, 1}, "jpegenc ! avimux"));
    // Finish after a refused Open still reports NotEncoded.
    EXPECT_EQ(file.Finish(), VideoFileWriter::Outcome::NotEncoded);
}

}  // namespace
}  // namespace pelorin
