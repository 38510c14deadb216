// The composer's renderer on the software OpenGL of a display-less context: a
// whole "Calculate" of 10 views (render, read-back, BMP write per view) of a
// scene of 30 image layers, 5 text layers, a ground and a sequence layer, at
// the composer's view size and at 2000 x 1500, the parts of one view on their
// own, and a plan and an image frame. The baseline is an empty frame cleared
// and read back at the same size: the floor every view pays.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "LayerList.h"
#include "OffscreenTarget.h"
#include "StdImage.h"
#include "ViewExport.h"
#include "Viewport.h"

namespace {

using namespace pelorin;
namespace fs = std::filesystem;

constexpr int kViews = 10;

fs::path BenchDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "pelorin-bench-viewport";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A 640 x 480 picture with smooth colour and fine detail, like a photograph.
std::string MakePicture(const std::string& name, int seed) {
    // Files left in the directory by an earlier run are reused as they are, so only the first run
    // pays for drawing and saving the picture.
    const fs::path path = BenchDir() / name;
    if (fs::exists(path))
        return path.string();
    CImage picture(640, 480, 24);
    // The noise state starts from the seed, so each picture gets its own detail while staying the
    // same from run to run.
    uint32_t noise = 2166136261u * static_cast<uint32_t>(seed + 1);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // One linear congruential step; unsigned arithmetic wraps modulo 2^32.
            noise = noise * 1664525u + 1013904223u;
            // Red ramps across the width and green down the height, shifted by the seed and
            // wrapped into 0..255: for seed 1 at x = 320, 320 * 255 / 639 = 127, plus 37 gives
            // 164.
            const uint32_t r = (x * 255 / 639 + seed * 37) & 255;
            const uint32_t g = (y * 255 / 479 + seed * 53) & 255;
            // The top six bits of the noise (0..63) are added to the x ^ y pattern for fine
            // detail, then wrapped to a byte.
            const uint32_t b = ((x ^ y) + (noise >> 26)) & 255;
            // Packed as 0xRRGGBB.
            picture.SetPixelFast(x, y, r << 16 | g << 8 | b);
        }
    picture.Save(path.string());
    return path.string();
}

struct BenchScene {
    OffscreenTarget target;
    LayerList layers;
    Viewport viewport;

    // Members are built in declaration order, so target and layers already exist when the viewport
    // takes their addresses.
    BenchScene(int width, int height)
        : target(width, height),
          viewport(&target, static_cast<float>(width), static_cast<float>(height), &layers) {
        // The GL context is made before the font, the ground and the layer textures that follow.
        viewport.CreateContext();
        viewport.BuildFont("Arial", 30);
        for (int i = 0; i < 30; ++i) {
            const std::string path = MakePicture("photo" + std::to_string(i) + ".bmp", i);
            layers.AddLayer(path, path, 512, 512, LAYER_IMAGE);
            SceneLayer& l = *layers.GetLayer(layers.Count() - 1);
            // Six columns of layers stepping down and back: for i = 7 the position is (110, 116,
            // 60) and the yaw is -49 degrees; for i = 9 the yaw wraps to -3.
            l.position = {static_cast<float>(60 + (i % 6) * 50), static_cast<float>(60 + i * 8),
                          static_cast<float>((i % 3) * 60)};
            l.rotation = {0, static_cast<float>(-(i * 7 % 60)), 0};
            l.scale = {0.6f, 0.6f, 0.6f};
        }
        for (int i = 0; i < 5; ++i) {
            const std::string text = "Layer " + std::to_string(i);
            layers.AddLayer(text, text, 512, 512, LAYER_TEXT, Rgb{255, 200, 0});
            // For i = 4 the text sits at (230, 170, 250).
            layers.GetLayer(layers.Count() - 1)->position = {static_cast<float>(150 + i * 20),
                                                             static_cast<float>(50 + i * 30), 250};
        }
        std::ofstream pip(BenchDir() / "sequence.pip");
        // The sequence file is rewritten on each build and lists kViews frame pictures, one per
        // view of a Calculate.
        pip << "Title: s\nsub 0 0 0 0\nmode 0\ndim 14 10\nlens 62.4\nflip 1\n";
        for (int i = 0; i < kViews; ++i)
            pip << "name " << MakePicture("frame" + std::to_string(i) + ".bmp", 100 + i) << "\n";
        pip.close();
        const std::string sequence = (BenchDir() / "sequence.pip").string();
        layers.AddLayer(sequence, sequence, 512, 512, LAYER_SEQUENCE);
        // Only the second component of the position is set.
        layers.GetLayer(layers.Count() - 1)->position[1] = 400;
        viewport.LoadGroundTexture(MakePicture("ground.bmp", 7));
        viewport.groundEnabled = true;
        // Every layer's texture, including the text and sequence layers, is made here, outside the
        // timed loops.
        for (int i = 0; i < layers.Count(); ++i)
            viewport.CreateLayerTexture(i);
        viewport.SelectLayer(0);
    }
};

BenchScene& SceneOfSize(int width, int height) {
    // One scene is shared by all benchmarks and rebuilt only when the requested size differs from
    // the current one.
    static std::unique_ptr<BenchScene> scene;
    if (!scene || scene->target.Width() != width || scene->target.Height() != height) {
        // The old scene, with its target and context, is destroyed before the new one is built, so
        // two scenes never exist at once.
        scene.reset();
        scene = std::make_unique<BenchScene>(width, height);
    }
    return *scene;
}

// A whole "Calculate": N renders, N read-backs, N BMP files.
void BM_Calculate(benchmark::State& state) {
    BenchScene& s = SceneOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string base = (BenchDir() / "view").string();
    // Uploads are counted from here and divided by the iteration count, giving the mean number of
    // uploads per Calculate.
    const long uploadsBefore = s.viewport.TextureUploads();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RenderViews(s.viewport, {base, kViews, s.target.Width(), s.target.Height(), 50.0f}));
    // Each iteration renders kViews views, so items per second means views per second.
    state.SetItemsProcessed(state.iterations() * kViews);
    // Seconds per view (shown with an SI prefix: 35m = 35 ms).
    state.counters["per_view"] = benchmark::Counter(
        kViews, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Only the sequence layer changes from view to view.
    state.counters["uploads_per_calculate"] =
        static_cast<double>(s.viewport.TextureUploads() - uploadsBefore) / state.iterations();
}
BENCHMARK(BM_Calculate)
    ->Args({kComposerViewWidth, kComposerViewHeight})
    ->Args({2000, 1500})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RenderView(benchmark::State& state) {
    BenchScene& s = SceneOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // A mode set by an earlier benchmark would otherwise carry over, because the scene is shared.
    s.viewport.SetViewMode(VIEW_3D);
    for (auto _ : state)
        s.viewport.Render();
}
BENCHMARK(BM_RenderView)
    ->Args({kComposerViewWidth, kComposerViewHeight})
    ->Args({2000, 1500})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ReadBack(benchmark::State& state) {
    BenchScene& s = SceneOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CImage frame;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.viewport.ReadScreen(frame));
}
BENCHMARK(BM_ReadBack)
    ->Args({kComposerViewWidth, kComposerViewHeight})
    ->Args({2000, 1500})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WriteBmp(benchmark::State& state) {
    BenchScene& s = SceneOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CImage frame;
    // One read before the loop gives the frame its size; the loop then times only the save,
    // overwriting the same file each time.
    s.viewport.ReadScreen(frame);
    const std::string path = (BenchDir() / "write.bmp").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(frame.Save(path));
}
BENCHMARK(BM_WriteBmp)
    ->Args({kComposerViewWidth, kComposerViewHeight})
    ->Args({2000, 1500})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ModeFrame(benchmark::State& state) {
    BenchScene& s = SceneOfSize(kComposerViewWidth, kComposerViewHeight);
    s.viewport.SetViewMode(static_cast<int>(state.range(0)));
    // Kept only while this benchmark runs and reset to -1 afterwards, so later benchmarks that
    // share the scene render without it.
    s.viewport.pickedBar = 3;
    for (auto _ : state)
        s.viewport.Render();
    s.viewport.pickedBar = -1;
}
BENCHMARK(BM_ModeFrame)
    ->Arg(VIEW_2D)
    ->Arg(VIEW_IMAGE)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Baseline: the cheapest frame (cleared, nothing drawn) read back.
void BM_EmptyFrameBaseline(benchmark::State& state) {
    BenchScene& s = SceneOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    s.viewport.SetViewMode(VIEW_3D);
    LayerList* layers = s.viewport.layers;
    const bool ground = s.viewport.groundEnabled;
    // The layer list and the ground are set aside so that only the clear is drawn; both are put
    // back after the loop for later benchmarks.
    s.viewport.layers = nullptr;
    s.viewport.groundEnabled = false;
    CImage frame;
    for (auto _ : state) {
        s.viewport.Render();
        benchmark::DoNotOptimize(s.viewport.ReadScreen(frame));
    }
    s.viewport.layers = layers;
    s.viewport.groundEnabled = ground;
}
BENCHMARK(BM_EmptyFrameBaseline)
    ->Args({kComposerViewWidth, kComposerViewHeight})
    ->Args({2000, 1500})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Without a display the offscreen platform is used, unless the caller already chose one; it
    // must be set before QGuiApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // QGuiApplication is built first and takes its own arguments; benchmark::Initialize then
    // parses the rest.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
