#pragma once
// The print picture of a project, computed exactly as `pelorin-cli interleave`
// computes it (load, overrides, replay, steps to "Impression"), for commands
// that use the picture instead of saving it. Defined with the interleave
// command in EngineCommands.cpp.
#include <string>
#include <vector>

#include "Args.h"
#include "PrintSettings.h"
#include "StdImage.h"

namespace pelorin::cli {

// The value options of the interleave command (-o, --lpi, --width, --height,
// --margin, --zone); its flags are --3d and --flip.
const std::vector<std::string>& InterleaveValueOptions();

// Reads the interleave options from args, computes the picture of the project
// at path and hands it over with the settings the computation wrote back.
// 0: computed; 1: stopped (the reason was shown); 2: bad options (reason on stderr).
int ComputeProjectPicture(Args& args, const std::string& path, CStdImage& picture,
                          PrintSettings& settings);

}  // namespace pelorin::cli
