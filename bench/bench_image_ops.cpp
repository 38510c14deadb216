// Speed of the image layer's pixel work on a full-resolution view (6000 x 4000,
// 24 bits), each optimised operation beside its plain per-pixel version, and a
// memcpy of the same bytes as the memory-speed baseline. Compare the
// items_per_second (pixels) of a pair for the speed-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "BenchPictures.h"
#include "CoordinateTransform.h"
#include "PixelOpsReference.h"
#include "ResampleReference.h"
#include "StdImage.h"

namespace {

constexpr uint32_t kWidth = 6000, kHeight = 4000;
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;

// A smooth picture with some noise, like a photograph.
const CImage& View() {
    static const CImage view =
        NoisyPicture(kWidth, kHeight, 42, [](uint32_t x, uint32_t y, uint32_t n, uint8_t* px) {
            px[0] = uint8_t((x / 24 + n) & 0xFF);
            px[1] = uint8_t((y / 16 + n) & 0xFF);
            px[2] = uint8_t(((x + y) / 40 + n) & 0xFF);
        });
    return view;
}

void Finish(benchmark::State& state, int64_t pixels) {
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * pixels * 3);
}

void BM_MemcpyBaseline(benchmark::State& state) {
    CopyPictureEachIteration(state, View());
    Finish(state, kPixels);
}

// The geometries the program uses: a view fitted to a print size, the narrow
// strip a view is squeezed into for interleaving, the 1:1 copy of a result,
// and the alignment (a small rotation with a small zoom).
struct Fit {
    static constexpr int w = 4252, h = 2835;
    static constexpr double scale = double(h) / kHeight;
};
struct Strip {
    static constexpr int w = 160, h = kHeight;
};

template <bool Fast>
void BM_ScaleFixedFit(benchmark::State& state) {
    const CImage& src = View();
    CImage dst;
    for (auto _ : state) {
        const double c[] = {kWidth / 2, kHeight / 2};
        if (Fast)
            CCoordinateTransform::ScaleFixed(src, dst, c[0], c[1], Fit::w, Fit::h, Fit::scale,
                                             Fit::scale, 0);
        else
            pelorin::reference::ScaleFixed(src, dst, c[0], c[1], Fit::w, Fit::h, Fit::scale,
                                           Fit::scale, 0);
    }
    Finish(state, int64_t{Fit::w} * Fit::h);
}

template <bool Fast>
void BM_ScaleFixedStrip(benchmark::State& state) {
    const CImage& src = View();
    CImage dst;
    const double cx = (kWidth - 1) * 0.5, cy = kHeight * 0.5;
    const double sx = double(Strip::w) / (kWidth - 1), sy = double(Strip::h) / kHeight;
    for (auto _ : state) {
        if (Fast)
            CCoordinateTransform::ScaleFixed(src, dst, cx, cy, Strip::w, Strip::h, sx, sy, 0);
        else
            pelorin::reference::ScaleFixed(src, dst, cx, cy, Strip::w, Strip::h, sx, sy, 0);
    }
    Finish(state, int64_t{Strip::w} * Strip::h);
}

template <bool Fast>
void BM_ScaleFixedCopy(benchmark::State& state) {
    const CImage& src = View();
    CImage dst;
    for (auto _ : state) {
        if (Fast)
            CCoordinateTransform::ScaleFixed(src, dst, kWidth / 2, kHeight / 2, kWidth, kHeight, 1,
                                             1, 0);
        else
            pelorin::reference::ScaleFixed(src, dst, kWidth / 2, kHeight / 2, kWidth, kHeight, 1, 1,
                                           0);
    }
    Finish(state, kPixels);
}

template <bool Fast>
void BM_ScaleAndRotateFixed(benchmark::State& state) {
    const CImage& src = View();
    CImage dst;
    for (auto _ : state) {
        if (Fast)
            CCoordinateTransform::ScaleAndRotateFixed(src, dst, kWidth / 2, kHeight / 2, kWidth,
                                                      kHeight, 1.005, 1.005, 0.0035, 0);
        else
            pelorin::reference::ScaleAndRotateFixed(src, dst, kWidth / 2, kHeight / 2, kWidth,
                                                    kHeight, 1.005, 1.005, 0.0035, 0);
    }
    Finish(state, kPixels);
}

template <bool Fast>
void BM_CopyDisplace(benchmark::State& state) {
    CImage img = View();
    for (auto _ : state) {
        if (Fast)
            img.CopyDisplace(13, -7);
        else
            pelorin::reference::CopyDisplace(img, 13, -7);
    }
    Finish(state, kPixels);
}

// Contrast then brightness, as the view preparation applies them.
template <bool Fast>
void BM_ScaleIntensityApplyBias(benchmark::State& state) {
    CImage img = View();
    for (auto _ : state) {
        if (Fast) {
            img.ScaleIntensity(1.05f);
            img.ApplyBias(-5);
        } else {
            pelorin::reference::ScaleIntensity(img, 1.05f);
            pelorin::reference::ApplyBias(img, -5);
        }
    }
    Finish(state, kPixels);
}

template <bool Fast>
void BM_CopyMixe(benchmark::State& state) {
    CImage img = View();
    CImage other = View();
    other.CopyDisplaceCyclic(100, 50);
    for (auto _ : state) {
        if (Fast)
            img.CopyMixe(other, 0.7f);
        else
            pelorin::reference::CopyMixe(img, other, 0.7f);
    }
    Finish(state, kPixels);
}

// The machine may be shared: each case is repeated and reported by its fastest
// run (min) besides mean and median; the fastest run is the least disturbed.
double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// Wall-clock time (the work runs on several threads) and the process's CPU
// time; repeated, with the fastest run reported as "min". The plain versions
// take seconds, so they run once per repetition.
benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* b, int repetitions) {
    return b->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Repetitions(repetitions)
        ->ComputeStatistics("min", Fastest)
        ->ReportAggregatesOnly(true);
}

#define PELORIN_PAIR(fn)                                                             \
    BENCHMARK(fn<true>)->Name(#fn)->Apply([](auto* b) { Configure(b, 5); });         \
    BENCHMARK(fn<false>)->Name(#fn "/reference")->Iterations(1)->Apply([](auto* b) { \
        Configure(b, 3);                                                             \
    })

BENCHMARK(BM_MemcpyBaseline)->Apply([](auto* b) { Configure(b, 5); });
PELORIN_PAIR(BM_ScaleFixedFit);
PELORIN_PAIR(BM_ScaleFixedStrip);
PELORIN_PAIR(BM_ScaleFixedCopy);
PELORIN_PAIR(BM_ScaleAndRotateFixed);
PELORIN_PAIR(BM_CopyDisplace);
PELORIN_PAIR(BM_ScaleIntensityApplyBias);
PELORIN_PAIR(BM_CopyMixe);

}  // namespace

BENCHMARK_MAIN();
