// The device-resolution picture written plainly, pixel by pixel, from whole
// prepared views: the reference of DeviceInterleaver's reductions.
#include <vector>

#include "DeviceInterleave.h"

namespace pelorin {

// Every pixel starts black and takes the device line of its column (3D) or row (Flip): a strip
// line gets its colour, and a line with no usable 24-bit view stays black. Any other pixel is
// sampled bilinearly from its view, one byte per channel, to give the bytes DeviceInterleaver must
// match.
std::vector<uint8_t> DeviceInterleaveReference(const DevicePrintRequest& request,
                                               const DevicePrintGeometry& g,
                                               const std::vector<CImage>& prepared) {
    using Tap = DeviceInterleaver::Tap;
    const auto mix = DeviceInterleaver::Mix;
    std::vector<uint8_t> out(static_cast<size_t>(g.width) * g.height * 3, 0);
    const std::vector<LensLine> lines = DeviceLensLines(request, g);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const LensLine& line = lines[static_cast<size_t>(request.flip ? y : x)];
            uint8_t* p = out.data() + (static_cast<size_t>(y) * g.width + x) * 3;
            if (IsStripLine(line.view)) {
                PutColour(p, StripLineColour(line.view));
                continue;
            }
            // A negative view that is not a strip, such as kBlack, fails this test and leaves the
            // pixel black.
            if (line.view < 0 || line.view >= static_cast<int>(prepared.size()))
                continue;
            const CImage& v = prepared[static_cast<size_t>(line.view)];
            if (v.IsEmpty() || v.GetBits() != 24)
                continue;
            const int pw = static_cast<int>(v.GetWidth()), ph = static_cast<int>(v.GetHeight());
            // 3D samples across the row first, Flip down the column first.
            const Tap across = DeviceInterleaver::TapAt(line.position, request.flip ? ph : pw);
            // A pixel's centre maps onto the prepared side: y 0 of a height of 1000 gives position
            // 0.0005.
            const Tap along = request.flip ? DeviceInterleaver::TapAt((x + 0.5) / g.width, pw)
                                           : DeviceInterleaver::TapAt((y + 0.5) / g.height, ph);
            for (int c = 0; c < 3; ++c) {
                // A shift of 16, 8 and 0 for c of 0, 1 and 2 writes red first.
                const int shift = 16 - 8 * c;  // red, green, blue of 0x00RRGGBB
                auto at = [&](int sx, int sy) {
                    return static_cast<uint8_t>(v.GetPixelFast(sx, sy) >> shift);
                };
                uint8_t value;
                if (!request.flip) {
                    const uint8_t top =
                        mix(at(across.i0, along.i0), at(across.i1, along.i0), across.w);
                    const uint8_t bottom =
                        mix(at(across.i0, along.i1), at(across.i1, along.i1), across.w);
                    value = mix(top, bottom, along.w);
                } else {
                    // In Flip, across chooses rows and along chooses columns, so at takes them
                    // swapped.
                    const uint8_t left =
                        mix(at(along.i0, across.i0), at(along.i0, across.i1), across.w);
                    const uint8_t right =
                        mix(at(along.i1, across.i0), at(along.i1, across.i1), across.w);
                    value = mix(left, right, along.w);
                }
                p[c] = value;
            }
        }
    }
    return out;
}

}  // namespace pelorin
