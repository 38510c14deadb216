#pragma once
// The interleave computation: the project's aligned views become the picture
// that goes under the lens sheet (resultImage, resultPreview of the project).
#include <string>
#include <vector>

#include "ComputeProgress.h"

namespace pelorin {

class PrintProject;

// What a computation produced, for callers that report it (the command line).
struct InterleaveOutcome {
    bool computed = false;  // false: stopped (size limit, bad values, export refused)
    int n = 0;              // pixels each view contributes per lens
    int nL = 0;             // whole lenses across the print
    int marginPx = 0;       // margin in output pixels
    int width = 0;          // resultImage size
    int height = 0;
    std::vector<std::string> files;  // files an export wrote
};

// Compute call: (W, H, lpi, false, "", flip, progress, marginMm). Export call:
// (W, H, lpi, true, path, false, progress, 0). W, H and marginMm are written
// back (corrected to whole lenses).
InterleaveOutcome ComputeInterleave(PrintProject& project, float& widthCm, float& heightCm,
                                    float lpi, bool exportViews, const std::string& exportPath,
                                    bool flip, ComputeProgress* progress, float& marginMm);

// Writes resultImage as BMP to path; false with "La sauvegarde a échoué".
bool SaveResult(const PrintProject& project, const std::string& path);

}  // namespace pelorin
