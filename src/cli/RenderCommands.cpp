// render: the composer's "Calculate" without a window. The scene is drawn by
// the viewport into an offscreen OpenGL target (no display needed), every
// view saved as BASE<i>.bmp and the project naming them written as BASE.pip.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Args.h"
#include "Commands.h"
#include "GuiStart.h"
#include "LayerList.h"
#include "OffscreenTarget.h"
#include "PrintProject.h"
#include "SceneFile.h"
#include "UploadPicture.h"
#include "UserMessages.h"
#include "ViewExport.h"
#include "Viewport.h"

namespace pelorin::cli {

namespace {

constexpr int kMaxSide = 8192;

// Fixed points are counted in the main window's preview.
static_assert(kFixedPointBoxWidth == kPreviewWidth && kFixedPointBoxHeight == kPreviewHeight);

// What the composer does while a scene is read: textures for the layers, the
// ground, the fixed-point distance.
class ViewportLoader : public SceneLoadListener {
  public:
    explicit ViewportLoader(Viewport& viewport) : m_viewport(viewport) {}

    void HeaderRead(const SceneHeader& header) override {
        m_viewport.fixedPointDistance = header.fixedPointDistance;
        if (!header.groundPath.empty()) {
            m_viewport.LoadGroundTexture(header.groundPath);
            m_viewport.groundEnabled = true;
        }
    }
    void LayerAdded(int index, const std::string&) override {
        const SceneLayer* layer = m_viewport.layers->GetLayer(index);
        if (layer->isImage && !layer->isClone) {
            m_viewport.CreateLayerTexture(index);
            m_viewport.SelectLayer(index);
        }
    }
    void LayerCompleted(int index) override {
        // The texture made on adding holds the plain texels; only a stored
        // transparency, brightness or contrast needs another upload.
        const SceneLayer* layer = m_viewport.layers->GetLayer(index);
        if (layer->transparency != 0 || !IsNeutralUpload(layer->brightness, layer->contrast))
            m_viewport.UploadLayerTexels(index);
    }

  private:
    Viewport& m_viewport;
};

std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [pw, ew] = std::from_chars(begin, begin + x, w);
    auto [ph, eh] = std::from_chars(begin + x + 1, end, h);
    if (ew != std::errc() || eh != std::errc() || pw != begin + x || ph != end || w < 1 || h < 1 ||
        w > kMaxSide || h > kMaxSide)
        return std::nullopt;
    return std::make_pair(w, h);
}

std::optional<std::array<int, 3>> ParseColour(const std::string& text) {
    std::array<int, 3> rgb{};
    const char* p = text.data();
    const char* end = p + text.size();
    for (int k = 0; k < 3; ++k) {
        auto [next, ec] = std::from_chars(p, end, rgb[k]);
        if (ec != std::errc() || rgb[k] < 0 || rgb[k] > 255)
            return std::nullopt;
        p = next;
        if (k < 2) {
            if (p == end || *p != ',')
                return std::nullopt;
            ++p;
        }
    }
    if (p != end)
        return std::nullopt;
    return rgb;
}

// The folder the files go to exists and takes new files.
bool CanWriteBeside(const std::string& base) {
    const size_t slash = base.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : base.substr(0, slash + 1);
    return access(dir.c_str(), W_OK | X_OK) == 0;
}

// The project the main window loads: the views as they are, aligned on
// their fixed points when the workflow leaves "Points fixes".
bool WriteProject(const std::string& path, const std::vector<ExportedView>& views) {
    PrintProject project;
    project.mode = kModeZone;
    for (const ExportedView& v : views) {
        ViewEntry entry;
        entry.path = v.path;
        entry.shortName = ShortNameOf(v.path);
        entry.fixed_x = v.fixedX;
        entry.fixed_y = 0;
        project.views.push_back(std::move(entry));
    }
    project.viewCount = static_cast<int>(project.views.size());
    return project.SaveProject(path, 14.0f, 10.0f, 62.4f, 1);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: pelorin-cli render SCENE.hsl -o BASE [--views N] [--angle DEG]\n"
                 "       [--camera orbit|travel] [--size WxH] [--travel-scale S] [--height H]\n"
                 "       [--ground on|off] [--background R,G,B] [--mode image|plan|3d]\n"
                 "       [--preview P]\n");
    return 2;
}

}  // namespace

int RunRender(const std::vector<std::string>& argv) {
    Args args(argv, {"-o", "--views", "--angle", "--camera", "--size", "--travel-scale", "--height",
                     "--ground", "--background", "--mode", "--preview"});
    const std::optional<std::string> base = args.Value("-o");
    const std::optional<int> views = args.Integer("--views");
    const std::optional<double> angle = args.Number("--angle");
    const std::optional<double> travelScale = args.Number("--travel-scale");
    const std::optional<double> height = args.Number("--height");
    const std::optional<double> preview = args.Number("--preview");
    const std::optional<std::string> camera = args.Value("--camera");
    const std::optional<std::string> ground = args.Value("--ground");
    const std::optional<std::string> mode = args.Value("--mode");
    const std::optional<std::string> sizeText = args.Value("--size");
    const std::optional<std::string> background = args.Value("--background");
    if (!args.Valid() || args.Positionals().size() != 1 || !base || base->empty()) {
        return Usage();
    }
    // The composer's own sizes: a frame of a view mode is its view; the views
    // of a print have, as "Calculate" gives them by default, enough pixels
    // for the print's 14 x 10 cm at 300 pixels per inch.
    std::pair<int, int> size{kComposerViewWidth, kComposerViewHeight};
    if (!mode) {
        const ViewPixels views =
            ViewSizeForPrint(14.0f, 10.0f, kComposerViewWidth, kComposerViewHeight, kMaxSide);
        size = {views.width, views.height};
    }
    if (sizeText) {
        const auto parsed = ParseSize(*sizeText);
        if (!parsed) {
            std::fprintf(stderr, "pelorin-cli render: --size wants WxH, 1 to %d each\n", kMaxSide);
            return 2;
        }
        size = *parsed;
    }
    std::optional<std::array<int, 3>> colour;
    if (background && !(colour = ParseColour(*background))) {
        std::fprintf(stderr, "pelorin-cli render: --background wants R,G,B bytes\n");
        return 2;
    }
    if ((camera && *camera != "orbit" && *camera != "travel") ||
        (ground && *ground != "on" && *ground != "off") ||
        (mode && *mode != "image" && *mode != "plan" && *mode != "3d") ||
        (views && (*views < 0 || *views > 1000)) || (preview && (*preview < 0 || *preview > 100))) {
        return Usage();
    }
    if (!CanWriteBeside(*base)) {
        ShowUserMessage("Unable to create file");
        return 1;
    }

    const auto gui = StartHeadlessGui();  // glyph outlines come from Qt Gui
    // The view itself is the composer's; the views of a print are rendered
    // at their own size into a buffer of their own, as "Calculate" does.
    const std::pair<int, int> viewSize =
        mode ? size : std::make_pair(kComposerViewWidth, kComposerViewHeight);
    OffscreenTarget target(viewSize.first, viewSize.second);
    LayerList layers;
    Viewport viewport(&target, static_cast<float>(viewSize.first),
                      static_cast<float>(viewSize.second), &layers);
    if (!viewport.CreateContext())
        return 1;
    viewport.SetViewMode(VIEW_IMAGE);
    viewport.BuildFont("Arial", 30);
    // The settings the composer window starts with, so that a scene renders
    // here as "Calculate" renders it there: the camera height slider at its
    // middle, the ground's size and count sliders at their start (one tile of
    // 2000 units), the travel scale slider at its start.
    viewport.SetCameraHeight(50);
    viewport.groundSize = 1;
    viewport.groundCount = 1;
    viewport.SetTravelScale(0);

    // The scene file's header gives the defaults; the options override them.
    SceneHeader header;
    header.imageCount = 10;
    header.angle = 10.0f;
    ViewportLoader loader(viewport);
    const SceneLoadStatus status = LoadScene(layers, args.Positionals()[0], header, &loader);
    if (status == SceneLoadStatus::CannotOpen)
        return 1;
    viewport.SetCameraMode(camera ? *camera == "orbit" : header.cameraMode == 0);
    viewport.SetViewAngle(angle ? static_cast<float>(*angle) : header.angle);
    // The view's background and camera height the scene was saved with.
    if (header.hasBackground)
        viewport.SetBackgroundColour(header.background.r, header.background.g, header.background.b);
    if (header.cameraHeight >= 0)
        viewport.SetCameraHeight(static_cast<float>(header.cameraHeight));
    if (travelScale)
        viewport.travelScale = static_cast<float>(*travelScale);
    if (height)
        viewport.cameraHeight = static_cast<float>(*height);
    if (ground)
        viewport.groundEnabled = *ground == "on";
    if (colour)
        viewport.SetBackgroundColour((*colour)[0], (*colour)[1], (*colour)[2]);
    const float previewSlider = preview ? static_cast<float>(*preview) : 50.0f;

    if (mode) {
        // One frame of the chosen view mode at the preview position.
        viewport.SetPreviewPosition(previewSlider);
        viewport.SetViewMode(*mode == "image" ? VIEW_IMAGE : *mode == "plan" ? VIEW_2D : VIEW_3D);
        viewport.Render();
        const std::string path = *base + ".bmp";
        const bool saved = viewport.SaveScreen(path);
        const nlohmann::json out = {{"frame", path}, {"mode", *mode}, {"layers", layers.Count()}};
        std::printf("%s\n",
                    out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return saved && status == SceneLoadStatus::Loaded ? 0 : 1;
    }

    ViewRenderRequest request;
    request.base = *base;
    request.count = views ? *views : header.imageCount;
    request.width = size.first;
    request.height = size.second;
    request.previewSlider = previewSlider;
    const RenderedViews result = RenderViews(viewport, request);
    if (!result.rendered) {
        ShowUserMessage("Unable to choose pixel format");
        return 1;
    }
    const std::vector<ExportedView>& rendered = result.views;
    const std::string projectPath = *base + ".pip";
    const bool projectWritten = WriteProject(projectPath, rendered);
    nlohmann::json paths = nlohmann::json::array(), fixedX = nlohmann::json::array(),
                   parameters = nlohmann::json::array();
    bool allSaved = true;
    for (const ExportedView& v : rendered) {
        paths.push_back(v.path);
        fixedX.push_back(v.fixedX);
        parameters.push_back(v.cameraParameter);
        allSaved = allSaved && v.saved;
    }
    const nlohmann::json out = {{"views", paths},
                                {"project", projectPath},
                                {"fixed_x", fixedX},
                                {"camera", viewport.orbitMode ? "orbit" : "travel"},
                                {"cameraParameters", parameters},
                                {"width", size.first},
                                {"height", size.second},
                                {"layers", layers.Count()}};
    std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return allSaved && projectWritten && status == SceneLoadStatus::Loaded ? 0 : 1;
}

}  // namespace pelorin::cli
