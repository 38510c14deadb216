#pragma once
// Prints made the way users make them: a project of solid-colour views
// interleaved by the engine, then laid under the lens sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Interleave.h"
#include "LensModel.h"
#include "PrintProject.h"

namespace pelorin::lens_test {

// The colour of view j (0x00RRGGBB): far apart from every other view's.
inline uint32_t ViewColour(int j) {
    static const uint32_t kColours[] = {0xE01010, 0x10C020, 0x2040F0, 0xF0E000,
                                        0x00E0E0, 0xE000E0, 0x808080, 0xFFFFFF};
    return kColours[j % 8];
}

struct MadePrint {
    PrintProject project;
    InterleaveOutcome outcome;
    float widthCm = 0, heightCm = 0, marginMm = 0;
    LensPrint print;
};

// N solid views interleaved at lpi for a print widthCm x heightCm (margin
// marginMm); print.picture points into made.project.
inline void MakePrint(MadePrint& made, int viewCount, float lpi, float widthCm, float heightCm,
                      bool flip, float marginMm = 0.0f) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "lens-views";
    std::filesystem::create_directories(dir);
    for (int j = 0; j < viewCount; ++j) {
        const std::string path = (dir / ("v" + std::to_string(j) + ".bmp")).string();
        // The preview's proportions: the views fill the zone to its edges.
        ASSERT_TRUE(CImage(235, 190, 24, ViewColour(j)).Save(path));
        ASSERT_EQ(made.project.AddView(path, "v"), 0);
    }
    made.project.sub = {0, 0, kPreviewWidth, kPreviewHeight};
    made.outcome = ComputeInterleave(made.project, {widthCm, heightCm, lpi, marginMm, flip});
    ASSERT_TRUE(made.outcome.computed);
    // The size corrected to whole lenses, as the window's fields take it.
    made.widthCm = made.outcome.widthCm;
    made.heightCm = made.outcome.heightCm;
    made.marginMm = made.outcome.marginMm;
    made.print.picture = &made.project.resultImage;
    made.print.flip = flip;
    made.print.pitchLines = static_cast<double>(viewCount) * made.outcome.n;
    made.print.lpi = lpi;
    made.print.widthCm = made.widthCm + (flip ? 0.0 : made.marginMm * 0.1);
    made.print.heightCm = made.heightCm + (flip ? made.marginMm * 0.1 : 0.0);
}

}  // namespace pelorin::lens_test
