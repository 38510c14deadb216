#pragma once
// The generated pictures the pixel benchmarks work on, and their memory-speed
// baseline: the bytes copied once per iteration, the floor of any pass that
// reads and writes them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "StdImage.h"

// A width x height 24-bit picture whose bytes pixel(x, y, n, px) sets (px:
// the pixel's three bytes; n: noise 0..15 drawn from seed, row by row).
template <class Pixel>
CImage NoisyPicture(uint32_t width, uint32_t height, unsigned seed, Pixel pixel) {
    CImage img(width, height, 24, 0);
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* r = img.Row(y);
        for (uint32_t x = 0; x < width; ++x)
            pixel(x, y, uint32_t(rng() & 15), r + 3 * x);
    }
    return img;
}

inline void CopyPictureEachIteration(benchmark::State& state, const CImage& src) {
    const size_t bytes = src.GetRowStride() * src.GetHeight();
    std::vector<uint8_t> dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.Data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
