// scene and layer: the 3D composer's scene from the command line.
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "Args.h"
#include "Commands.h"
#include "LayerList.h"
#include "SceneFile.h"

namespace pelorin::cli {

namespace {

// The checks run in order, so a layer flagged both clone and sequence reports LAYER_CLONE, and a
// layer with none of the three flags reports LAYER_TEXT.
int KindOf(const SceneLayer& layer) {
    if (layer.isClone)
        return LAYER_CLONE;
    if (layer.isSequence)
        return LAYER_SEQUENCE;
    return layer.isImage ? LAYER_IMAGE : LAYER_TEXT;
}

// The integer flags become JSON booleans through != 0. The colour is written as a three-element
// [r, g, b] array. A sequence is given only as the number of its frame names, not the names
// themselves.
nlohmann::json LayerJson(const SceneLayer& layer) {
    return {{"kind", KindOf(layer)},
            {"name", layer.name},
            {"visible", layer.visible != 0},
            {"isImage", layer.isImage != 0},
            {"position", layer.position},
            {"rotation", layer.rotation},
            {"scale", layer.scale},
            {"transparency", layer.transparency},
            {"brightness", layer.brightness},
            {"contrast", layer.contrast},
            {"text", layer.text},
            {"police", layer.police},
            {"colour", {layer.colour.r, layer.colour.g, layer.colour.b}},
            {"cloneSource", layer.cloneSource},
            {"sequenceCount", layer.sequenceNames.size()}};
}

}  // namespace

// Exit codes: 2 for a usage error (exactly one positional argument and no options), and 1 when the
// file cannot be opened, in which case nothing is printed.
int RunScene(const std::vector<std::string>& argv) {
    Args args(argv, {});
    if (!args.Valid() || args.Positionals().size() != 1) {
        std::fprintf(stderr, "usage: pelorin-cli scene SCENE.hsl\n");
        return 2;
    }
    LayerList layers;
    SceneHeader header;
    // The header starts default-constructed, so any field the load does not fill stays at
    // SceneHeader's defaults in the printed JSON.
    const SceneLoadStatus status = LoadScene(layers, args.Positionals()[0], header);
    if (status == SceneLoadStatus::CannotOpen)
        return 1;
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < layers.Count(); ++i)
        list.push_back(LayerJson(*layers.GetLayer(i)));
    const nlohmann::json scene = {
        {"fixedPointMode", header.cameraMode},
        {"fixedPointDistance", header.fixedPointDistance},
        {"imageCount", header.imageCount},
        {"angle", header.angle},
        {"ground",
         header.groundPath.empty() ? nlohmann::json(nullptr) : nlohmann::json(header.groundPath)},
        {"sequenceMode", header.sequenceMode},
        {"complete", status == SceneLoadStatus::Loaded},
        {"layers", list}};
    // Invalid UTF-8 in a name is replaced rather than refused.
    std::printf("%s\n",
                scene.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    // A partly read scene is still printed, with "complete": false, but the command exits with 1.
    return status == SceneLoadStatus::Loaded ? 0 : 1;
}

// The -o value is required, and one image path is loaded into a kTexelSide by kTexelSide layer.
// Exit 1 if loading or saving fails, 2 on a usage error.
int RunLayer(const std::vector<std::string>& argv) {
    Args args(argv, {"-o"});
    const std::optional<std::string> out = args.Value("-o");
    if (!args.Valid() || args.Positionals().size() != 1 || !out) {
        std::fprintf(stderr, "usage: pelorin-cli layer IMAGE -o OUT.bmp\n");
        return 2;
    }
    SceneLayer layer;
    if (!layer.LoadImage(args.Positionals()[0], kTexelSide, kTexelSide))
        return 1;
    return layer.SaveBmp(*out) ? 0 : 1;
}

}  // namespace pelorin::cli
