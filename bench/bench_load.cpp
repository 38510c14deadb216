// LoadImageFile on a 6000 x 4000 JPEG against libjpeg-turbo decoding the same
// bytes on its own (the floor any loader built on it can reach). The picture
// is generated at start: smooth gradients with fine noise, like a photograph.
// After the runs the ratio of the two is printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GeneratedJpeg.h"
#include "ImageFile.h"

namespace {

constexpr uint32_t kWidth = 6000, kHeight = 4000;

std::vector<uint8_t> MakeJpeg() {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    auto clamp = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return EncodeJpeg(kWidth, kHeight, [&](uint32_t row, uint8_t* rgb) {
        const double y = row;
        for (uint32_t x = 0; x < kWidth; ++x) {
            const double wave = 40 * std::sin(x * 0.004 + y * 0.003) * std::cos(y * 0.011);
            rgb[3 * x] = clamp(x * 200.0 / kWidth + wave + noise(rng));
            rgb[3 * x + 1] = clamp(y * 180.0 / kHeight + 30 - wave + noise(rng));
            rgb[3 * x + 2] = clamp(120 + wave * 1.5 + noise(rng));
        }
    });
}

bool g_madeFile = false;

const std::string& JpegPath() {
    static const std::string path = [] {
        g_madeFile = true;
        const auto p = std::filesystem::temp_directory_path() /
                       ("pelorin-bench-load-" + std::to_string(::getpid()) + ".jpg");
        WriteBytes(p.string(), MakeJpeg());
        return p.string();
    }();
    return path;
}

void BM_LoadImageFile(benchmark::State& state) {
    const std::string& path = JpegPath();
    for (auto _ : state) {
        CImage image;
        if (!LoadImageFile(path, image))
            state.SkipWithError("LoadImageFile failed");
        benchmark::DoNotOptimize(image.Data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

// The baseline: read the file, decode with libjpeg-turbo into one BGR block.
// The block comes from the container's own allocation, as the loader's does
// (it is advised onto huge pages, which saves most of the page-fault time of
// a fresh 72 MB block), so the ratio shows the loader's own overhead.
void BM_LibjpegTurboOnly(benchmark::State& state) {
    const std::string& path = JpegPath();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::vector<uint8_t> file(size_t(in.tellg()));
        in.seekg(0).read(reinterpret_cast<char*>(file.data()), std::streamsize(file.size()));
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), file.size());
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        CImage block;
        block.AllocUninitialised(cinfo.output_width, cinfo.output_height, 24);
        const size_t stride = block.GetRowStride();
        uint8_t* pixels = block.Data();
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[16];
            const uint32_t first = cinfo.output_scanline;
            const uint32_t n = std::min<uint32_t>(16, cinfo.output_height - first);
            for (uint32_t i = 0; i < n; ++i)
                rows[i] = pixels + stride * (first + i);
            jpeg_read_scanlines(&cinfo, rows, n);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

BENCHMARK(BM_LibjpegTurboOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadImageFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Console output plus the ratio of the loader to the baseline at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration)
                times_[r.run_name.function_name] = {r.GetAdjustedRealTime(),
                                                    r.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto load = times_.find("BM_LoadImageFile");
        const auto base = times_.find("BM_LibjpegTurboOnly");
        if (load == times_.end() || base == times_.end())
            return;
        if (base->second.first <= 0 || base->second.second <= 0)
            return;
        std::printf("ratio LoadImageFile / libjpeg-turbo alone: %.2f real, %.2f cpu\n",
                    load->second.first / base->second.first,
                    load->second.second / base->second.second);
    }

  private:
    std::map<std::string, std::pair<double, double>> times_;  // real, cpu
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_madeFile)
        std::filesystem::remove(JpegPath());
    benchmark::Shutdown();
    return 0;
}
