#pragma once
// Every pelorin-cli command: its name, one line of summary, its usage text and
// the function that runs it. The table lives in Commands.cpp.
#include <span>
#include <string>
#include <vector>

namespace pelorin::cli {

struct Command {
    const char* name;
    const char* summary;
    const char* usage;  // shown by "pelorin-cli NAME --help"
    int (*run)(const std::vector<std::string>& args);
};

std::span<const Command> AllCommands();

// Image commands (ImageCommands.cpp)
int RunConvert(const std::vector<std::string>& args);
int RunInfo(const std::vector<std::string>& args);

// Project commands (ProjectCommands.cpp)
int RunProject(const std::vector<std::string>& args);
int RunFit(const std::vector<std::string>& args);
int RunSource(const std::vector<std::string>& args);
int RunDisplay(const std::vector<std::string>& args);
int RunPrepare(const std::vector<std::string>& args);

// Print picture, exports and repetition (EngineCommands.cpp)
int RunInterleave(const std::vector<std::string>& args);
int RunExportViews(const std::vector<std::string>& args);
int RunAnaglyph(const std::vector<std::string>& args);
int RunRepeatScroll(const std::vector<std::string>& args);
int RunRepeatMosaic(const std::vector<std::string>& args);

// The print seen through the lens sheet (LensCommands.cpp)
int RunLensView(const std::vector<std::string>& args);

// Printed outputs as PDF (PrintCommands.cpp)
int RunPrint(const std::vector<std::string>& args);
int RunTestPage(const std::vector<std::string>& args);

// The 3D composer's scene (SceneCommands.cpp)
int RunScene(const std::vector<std::string>& args);
int RunLayer(const std::vector<std::string>& args);

// The composer's views rendered without a window (RenderCommands.cpp)
int RunRender(const std::vector<std::string>& args);

// Views from a photograph and its depth map (DepthCommands.cpp)
int RunDepthViews(const std::vector<std::string>& args);

// Automatic alignment (AlignCommands.cpp)
int RunAlign(const std::vector<std::string>& args);

// Webcam commands (CaptureCommands.cpp)
int RunCameras(const std::vector<std::string>& args);
int RunGrab(const std::vector<std::string>& args);

}  // namespace pelorin::cli
