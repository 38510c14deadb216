#pragma once
// The print picture of a project, computed exactly as `pelorin-cli interleave`
// computes it (load, overrides, replay, steps to "Impression"), for commands
// that use the picture instead of saving it. Defined with the interleave
// command in EngineCommands.cpp.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Args.h"
#include "DeviceInterleave.h"
#include "Interleave.h"
#include "PrintSettings.h"
#include "RowSink.h"
#include "StdImage.h"

namespace pelorin::cli {

// The value options of the interleave command (-o, --lpi, --width, --height,
// --margin, --zone); its flags are --3d and --flip.
const std::vector<std::string>& InterleaveValueOptions();
const std::vector<std::string>& InterleaveFlags();

// How a computed picture was made, for commands that look at it through the
// lens sheet: the project's view count, and (per picture column) the
// computation's geometry.
struct ProjectPictureLayout {
    int viewCount = 0;
    InterleaveOutcome interleave;
};

// Reads the interleave options from args, computes the picture of the project
// at path and hands it over with the settings the computation wrote back.
// 0: computed; 1: stopped (the reason was shown); 2: bad options (reason on stderr).
int ComputeProjectPicture(Args& args, const std::string& path, CStdImage& picture,
                          PrintSettings& settings, ProjectPictureLayout* layout = nullptr);

// The same options and project taken to "Calcul" only, then the picture at
// dpi device pixels per inch streamed into sink; settings get the print size
// the computation corrected. 0: written; 1: stopped (reason shown); 2: bad
// options (reason on stderr).
int ComputeProjectAtResolution(Args& args, const std::string& path, double dpi, RowSink& sink,
                               DeviceInterleaveOutcome& outcome, PrintSettings& settings,
                               ProjectPictureLayout* layout = nullptr);

// What both commands report of such a picture: the corrected print size, dpi,
// pixelsPerLens, the lens counts and the picture's size in pixels.
nlohmann::json DevicePrintJson(const DeviceInterleaveOutcome& outcome,
                               const PrintSettings& settings);

}  // namespace pelorin::cli
