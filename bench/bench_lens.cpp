// Speed of the lens preview on a 4096 x 2835 interleaved picture (8 views, 2
// columns each per lens): one frame at the preview's size as the slider moves
// (the picture's reduction along the lenses kept) and the first frame (the
// reduction made), the plain reference frame, a 31-frame sweep encoded as an
// animated GIF, and a memcpy of the picture as the memory-speed baseline.
#include <benchmark/benchmark.h>

#include <vector>

#include "AnimatedGif.h"
#include "BenchPictures.h"
#include "LensSweep.h"
#include "LensView.h"

namespace {

constexpr uint32_t kWidth = 4096, kHeight = 2835;

const CImage& Interleaved() {
    static const CImage picture =
        NoisyPicture(kWidth, kHeight, 7, [](uint32_t x, uint32_t y, uint32_t n, uint8_t* px) {
            const uint32_t view = 7 - (x % 16) / 2;
            px[0] = uint8_t(view * 30 + n);
            px[1] = uint8_t((y / 12 + n) & 0xFF);
            px[2] = uint8_t(((x / 16 + y / 20) + n) & 0xFF);
        });
    return picture;
}

pelorin::LensPrint Print() {
    return {&Interleaved(), false, 16.0, 62.4, 14.0, 10.0};
}

const pelorin::LensSettings kSheet{62.5, 30.0, 0.05};

void PreviewSize(const pelorin::LensPrint& print, int& w, int& h) {
    pelorin::FitViewSize(print, 470, 380, w, h);
}

void BM_MemcpyBaseline(benchmark::State& state) {
    CopyPictureEachIteration(state, Interleaved());
}

// As the slider moves: a new angle each frame, the reduction kept.
void BM_LensFrameNextAngle(benchmark::State& state) {
    pelorin::LensViewer viewer(Print());
    int w = 0, h = 0;
    PreviewSize(viewer.Print(), w, h);
    CImage frame;
    viewer.Render(kSheet, 0.0, w, h, frame);
    double angle = -15.0;
    for (auto _ : state) {
        viewer.Render(kSheet, angle, w, h, frame);
        benchmark::DoNotOptimize(frame.Data());
        angle = angle >= 15.0 ? -15.0 : angle + 0.7;
    }
}

// The first frame of a print: the picture reduced along the lenses, then mixed.
void BM_LensFrameFirst(benchmark::State& state) {
    int w = 0, h = 0;
    PreviewSize(Print(), w, h);
    CImage frame;
    for (auto _ : state) {
        pelorin::LensViewer viewer(Print());
        viewer.Render(kSheet, 3.0, w, h, frame);
        benchmark::DoNotOptimize(frame.Data());
    }
}

void BM_LensFrameReference(benchmark::State& state) {
    int w = 0, h = 0;
    PreviewSize(Print(), w, h);
    for (auto _ : state) {
        CImage frame = pelorin::RenderLensViewReference(Print(), kSheet, 3.0, w, h);
        benchmark::DoNotOptimize(frame.Data());
    }
}

// What "Exporter GIF" and lens-view --sweep 31 do after the picture is made.
void BM_LensSweepGif31(benchmark::State& state) {
    int w = 0, h = 0;
    PreviewSize(Print(), w, h);
    std::vector<uint8_t> bytes;
    std::string error;
    for (auto _ : state) {
        pelorin::LensViewer viewer(Print());
        std::vector<CImage> frames;
        pelorin::RenderSweep(viewer, kSheet, 31, w, h, frames, error);
        pelorin::EncodeAnimatedGif(frames, pelorin::SweepFrameDelay(31), bytes, error);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// Wall time per frame, and the CPU time of every thread of the process (the
// kernels spread over the cores): on a machine shared with other work the
// CPU time is the steadier figure.
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LensFrameNextAngle)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_LensFrameFirst)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LensFrameReference)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_LensSweepGif31)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
