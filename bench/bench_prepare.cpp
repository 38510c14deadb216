// PrepareView on a 24-megapixel JPEG with a typical alignment (a small
// rotation and shift in slots 1 and 2, a zone), against decoding the same file
// in the same run: preparation should cost a small multiple of the decode.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "GeneratedJpeg.h"
#include "ImageFile.h"
#include "PartialPrepare.h"
#include "PrepareView.h"
#include "PrintProject.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A smooth photograph-like gradient with fine texture, written with libjpeg
// at quality 90 (what a camera gives).
std::string WriteTestJpeg() {
    const std::string path = "/tmp/pelorin-bench-prepare-" + std::to_string(::getpid()) + ".jpg";
    const std::vector<uint8_t> jpeg = EncodeJpeg(kWidth, kHeight, [](uint32_t row, uint8_t* rgb) {
        const int y = static_cast<int>(row);
        for (int x = 0; x < kWidth; ++x) {
            rgb[3 * x] = static_cast<uint8_t>((x * 255) / kWidth ^ ((x * y) & 7));
            rgb[3 * x + 1] = static_cast<uint8_t>((y * 255) / kHeight);
            rgb[3 * x + 2] = static_cast<uint8_t>(((x + y) / 23) & 0xFF);
        }
    });
    return WriteBytes(path, jpeg) ? path : std::string();
}

const std::string& TestJpeg() {
    static const std::string path = WriteTestJpeg();
    return path;
}

struct Setup {
    pelorin::PrintProject project;
    pelorin::ViewEntry view;
};

Setup TypicalAlignment(bool aligned) {
    Setup s;
    s.project.sub = {12, 20, 458, 350};
    s.view.path = TestJpeg();
    if (aligned) {
        s.view.angle[1] = 0.004f;
        s.view.angle[2] = -0.002f;
        s.view.posx[1] = 3;
        s.view.posy[1] = -2;
        s.view.posx[2] = 1;
    }
    return s;
}

void BM_DecodeJpeg(benchmark::State& state) {
    for (auto _ : state) {
        CImage img;
        if (!LoadImageFile(TestJpeg(), img))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.Data());
    }
}

// Also reports where the time goes: milliseconds from one progress step to the
// next (1 load + contrast, 2 fit, 3 rotation, 4-5 shift and zone, 6 slot 3).
void BM_PrepareViewTypical(benchmark::State& state) {
    const Setup s = TypicalAlignment(true);
    double stepMs[7] = {};
    for (auto _ : state) {
        auto last = std::chrono::steady_clock::now();
        CImage p = pelorin::PrepareView(s.project, s.view, [&](int step, int) {
            const auto now = std::chrono::steady_clock::now();
            stepMs[step] += std::chrono::duration<double, std::milli>(now - last).count();
            last = now;
        });
        if (p.IsEmpty())
            state.SkipWithError("prepare failed");
        benchmark::DoNotOptimize(p.Data());
    }
    const char* names[7] = {"",         "load_ms", "fit_ms",  "rotate_ms",
                            "shift_ms", "zone_ms", "slot3_ms"};
    for (int k = 1; k <= 6; ++k)
        state.counters[names[k]] = stepMs[k] / static_cast<double>(state.iterations());
}

void BM_PrepareViewNeutral(benchmark::State& state) {
    const Setup s = TypicalAlignment(false);
    for (auto _ : state) {
        CImage p = pelorin::PrepareView(s.project, s.view);
        benchmark::DoNotOptimize(p.Data());
    }
}

// Every step as a full pass, identity or not: what the shortcuts save.
void BM_PrepareViewReferenceTypical(benchmark::State& state) {
    const Setup s = TypicalAlignment(true);
    for (auto _ : state) {
        CImage p = pelorin::PrepareViewReference(s.project, s.view);
        benchmark::DoNotOptimize(p.Data());
    }
}

// The preparation computed only where a 720 dpi print of 8 views reads a
// turned view (three neighbouring columns of every 17, every row), its rows
// handed over as they are made: the per-pixel rotation sampling alone.
void BM_PrepareInPartTurned(benchmark::State& state) {
    const Setup s = TypicalAlignment(true);
    CImage picture;
    if (!LoadImageFile(TestJpeg(), picture)) {
        state.SkipWithError("decode failed");
        return;
    }
    const pelorin::ViewAlignment al =
        pelorin::AlignmentOf(s.project, s.view, picture.GetWidth(), picture.GetHeight());
    pelorin::PixelReads reads;
    for (uint32_t x = 0; x + 2 < pelorin::PreparedWidth(al); x += 17)
        reads.columns.insert(reads.columns.end(), {x, x + 1, x + 2});
    for (uint32_t y = 0; y < pelorin::PreparedHeight(al); ++y)
        reads.rows.push_back(y);
    for (auto _ : state) {
        const bool ok = pelorin::PrepareInPart(
            picture, al, reads, [&](uint32_t, uint32_t, const uint8_t* rows, size_t) {
                benchmark::DoNotOptimize(rows[0]);
            });
        if (!ok)
            state.SkipWithError("prepare failed");
    }
    state.counters["Mpixels"] = double(reads.columns.size()) * double(reads.rows.size()) / 1e6;
}

BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrepareInPartTurned)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrepareViewTypical)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrepareViewNeutral)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrepareViewReferenceTypical)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (TestJpeg().empty())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(TestJpeg().c_str());
    return 0;
}
