/*
 * Brings a depth map to the photograph's size and treatment. Taps precomputes, for each output
 * column and each output row, a left source index and a 1/256 weight. ScaleRows blends four source
 * levels through Mix, and ScaleDepth runs it over bands of rows. FitDepthToPhoto scales the map
 * when the sizes differ, then inverts it against kMaxLevel, then smooths it. SmoothDepth runs
 * BoxLine along each row into a scratch buffer, then down each column back into the map, so the
 * column pass depends on the row pass having finished. SameProportions compares the two aspect
 * ratios as a relative difference.
 */
#include "DepthField.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ParallelRows.h"

namespace pelorin::depth {
namespace {

// Where output column (or row) i samples the source: between pixel centres,
// as a left index and a weight in 1/256.
struct Tap {
    uint32_t index;
    uint32_t weight;  // of index + 1, 0 .. 256
};

// Output pixel centres are mapped onto source pixel centres. For example, with outSize 2 and
// inSize 4 the step is 2: i=0 lands at 0.5, giving left 0 and weight 128, and i=1 lands at 2.5,
// giving left 2 and weight 128. When enlarging, the first centres fall below 0 and are clamped
// there.
std::vector<Tap> Taps(uint32_t outSize, uint32_t inSize) {
    std::vector<Tap> taps(outSize);
    const double step = static_cast<double>(inSize) / outSize;
    for (uint32_t i = 0; i < outSize; ++i) {
        double at = (i + 0.5) * step - 0.5;
        at = std::clamp(at, 0.0, static_cast<double>(inSize - 1));
        uint32_t left = static_cast<uint32_t>(at);
        uint32_t weight = static_cast<uint32_t>(std::lround((at - left) * 256.0));
        // On the last source pixel there is no right neighbour, so the weight is forced to 0 and
        // the tap reads that pixel alone.
        if (left + 1 >= inSize) {
            left = inSize - 1;
            weight = 0;
        }
        taps[i] = {left, weight};
    }
    return taps;
}

// Adding 128 before the shift rounds to nearest. A weight of 0 returns a and a weight of 256
// returns b. Levels of at most 65535 times 256 stay within 32 bits.
uint16_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
    return static_cast<uint16_t>((a * (256 - weight) + b * weight + 128) >> 8);
}

void ScaleRows(const DepthMap& map, DepthMap& out, uint32_t begin, uint32_t end,
               const std::vector<Tap>& across, const std::vector<Tap>& down) {
    // The row below is clamped to the last row, so a one-row map reads the same row twice. Taps
    // gives weight 0 there anyway.
    const uint32_t lastRow = map.height - 1;
    std::vector<uint16_t> upper(out.width), lower(out.width);
    for (uint32_t y = begin; y < end; ++y) {
        const Tap t = down[y];
        const uint16_t* a = map.Row(t.index);
        const uint16_t* b = map.Row(std::min(t.index + 1, lastRow));
        uint16_t* o = out.Row(y);
        for (uint32_t x = 0; x < out.width; ++x) {
            const Tap s = across[x];
            const uint32_t right = std::min(s.index + 1, map.width - 1);
            const uint16_t top = Mix(a[s.index], a[right], s.weight);
            const uint16_t bottom = Mix(b[s.index], b[right], s.weight);
            o[x] = Mix(top, bottom, t.weight);
        }
    }
}

// One pass of a box blur along a line of count samples step apart.
void BoxLine(const uint16_t* in, uint16_t* out, uint32_t count, size_t step, int radius) {
    // Keeps a running sum of the window instead of re-adding it for each sample. Indices past
    // either end read the edge sample. For example, with radius 1 and samples 10, 20, 30 the first
    // sum is 10+10+20=40, so out[0]=(40+1)/3=13. Sliding the window adds 30 and drops 10, giving
    // 60, so out[1]=20.
    const int64_t last = static_cast<int64_t>(count) - 1;
    auto at = [&](int64_t i) -> uint32_t { return in[std::clamp<int64_t>(i, 0, last) * step]; };
    const uint32_t window = 2 * static_cast<uint32_t>(radius) + 1;
    uint64_t sum = 0;
    for (int64_t i = -radius; i <= radius; ++i)
        sum += at(i);
    for (int64_t i = 0; i <= last; ++i) {
        out[i * step] = static_cast<uint16_t>((sum + window / 2) / window);
        sum += at(i + radius + 1);
        sum -= at(i - radius);
    }
}

}  // namespace

bool SameProportions(uint32_t photoWidth, uint32_t photoHeight, uint32_t depthWidth,
                     uint32_t depthHeight) {
    // Zero sizes are refused before they can become divisors.
    if (photoWidth == 0 || photoHeight == 0 || depthWidth == 0 || depthHeight == 0)
        return false;
    const double photo = static_cast<double>(photoWidth) / photoHeight;
    const double depth = static_cast<double>(depthWidth) / depthHeight;
    // The test is relative to the photo's ratio. For example, 4000x3000 against 512x384 gives
    // 1.333 against 1.333, a difference of 0.
    return std::fabs(depth / photo - 1.0) <= kProportionTolerance;
}

DepthMap ScaleDepth(const DepthMap& map, uint32_t width, uint32_t height) {
    DepthMap out;
    out.width = width;
    out.height = height;
    out.sourceBits = map.sourceBits;
    // Multiplying in size_t keeps width * height from overflowing 32 bits.
    out.levels.resize(size_t{width} * height);
    const std::vector<Tap> across = Taps(width, map.width);
    const std::vector<Tap> down = Taps(height, map.height);
    ParallelRows(height, size_t{width} * 2, [&](uint32_t begin, uint32_t end) {
        ScaleRows(map, out, begin, end, across, down);
    });
    return out;
}

DepthMap FitDepthToPhoto(DepthMap map, uint32_t width, uint32_t height,
                         const FieldOptions& options) {
    // A map that already has the size is returned as it was passed in, with no resampling.
    if (map.width != width || map.height != height)
        map = ScaleDepth(map, width, height);
    if (options.invert) {
        // Inversion maps level v to 65535 - v, so a map with near dark becomes near high.
        for (uint16_t& level : map.levels)
            level = static_cast<uint16_t>(kMaxLevel - level);
    }
    if (options.smoothRadius > 0)
        SmoothDepth(map, options.smoothRadius);
    return map;
}

void SmoothDepth(DepthMap& map, int radius) {
    if (radius <= 0 || map.Empty())
        return;
    // across holds the row-blurred levels. The column pass reads it with a step of width and
    // writes the result back into map.levels.
    std::vector<uint16_t> across(map.levels.size());
    ParallelRows(map.height, size_t{map.width} * 2, [&](uint32_t begin, uint32_t end) {
        for (uint32_t y = begin; y < end; ++y)
            BoxLine(map.Row(y), across.data() + size_t{y} * map.width, map.width, 1, radius);
    });
    // Down the columns, in strips of columns per thread.
    ParallelRows(map.width, size_t{map.height} * 2, [&](uint32_t begin, uint32_t end) {
        for (uint32_t x = begin; x < end; ++x)
            BoxLine(across.data() + x, map.levels.data() + x, map.height, map.width, radius);
    });
}

}  // namespace pelorin::depth
