#pragma once
// The interleave computation: the project's aligned views become the picture
// that goes under the lens sheet (resultImage, resultPreview of the project).
#include <string>
#include <vector>

#include "ComputeProgress.h"

namespace pelorin {

class PrintProject;

// What to compute: the print's size, its lens sheet and margin, as the
// window's fields hold them.
struct InterleaveJob {
    float widthCm = 0.0f;
    float heightCm = 0.0f;
    float lpi = 0.0f;
    float marginMm = 0.0f;
    bool flip = false;  // false: 3D (lenses are columns); true: Flip (rows)
    ComputeProgress* progress = nullptr;
};

// What a computation produced, for callers that report it (the command line).
struct InterleaveOutcome {
    bool computed = false;  // false: stopped (size limit, bad values, export refused)
    int n = 0;              // pixels each view contributes per lens
    int nL = 0;             // whole lenses across the print
    int marginPx = 0;       // margin in output pixels
    int width = 0;          // resultImage size
    int height = 0;
    // The print size corrected to whole lenses and the margin rounded down,
    // for the window's fields (the job's own when stopped before the geometry).
    float widthCm = 0.0f;
    float heightCm = 0.0f;
    float marginMm = 0.0f;
    std::vector<std::string> files;  // files an export wrote
};

// The interleaved picture of the project's views into project.resultImage,
// and its preview-sized copy into project.resultPreview. Earlier results are
// cleared first; a refusal (values, size) is shown to the user.
InterleaveOutcome ComputeInterleave(PrintProject& project, const InterleaveJob& job);

// Writes resultImage as BMP to path; false with "La sauvegarde a échoué".
bool SaveResult(const PrintProject& project, const std::string& path);

}  // namespace pelorin
