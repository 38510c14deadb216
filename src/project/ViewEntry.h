#pragma once
// One view of a 2D project: an image file, its alignment values per workflow
// mode, and its two preview-size pictures.
#include <array>
#include <cstdint>
#include <string>

#include "StdImage.h"

namespace pelorin {

// Number of adjustment slots: one per workflow mode (0 "Chargement" ...
// 4 "Impression"). Slot k holds what the alignment buttons set in mode k.
inline constexpr int kSlotCount = 5;

struct ViewEntry {
    std::string path;       // the view's image file
    std::string shortName;  // shown in the views list

    // Alignment per slot, in preview pixels (shifts) and radians (rotation).
    std::array<int32_t, kSlotCount> posx{};
    std::array<int32_t, kSlotCount> posy{};
    std::array<float, kSlotCount> angle{};
    std::array<float, kSlotCount> zoom{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    // Accumulated contrast factor (kept strictly inside 0.7 .. 1.3) and
    // brightness offset (kept within -20 .. 20); the preview applies them step
    // by step to sourceImage, the print applies them once to the full file.
    float contrast = 1.0f;
    int32_t brightness = 0;

    // The point the user marked in "Points fixes", in preview pixels.
    int32_t fixed_x = 0;
    int32_t fixed_y = 0;

    // What the step from "Points fixes" did to this view: its own fixed
    // point and the shift it added to the slot, so that stepping back to
    // "Points fixes" shows the view as the user left it.
    struct FixedPointAlignment {
        bool applied = false;
        int slot = 0;
        int32_t fixed_x = 0;
        int32_t fixed_y = 0;
        int64_t dx = 0;  // added to posx[slot], posy[slot]
        int64_t dy = 0;
    } alignment;

    // The size of the file's picture, as its header (or its decoding) gave it.
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;

    // The file fitted and centred into the preview size (contrast and
    // brightness steps applied in place), and what the preview shows of it.
    // A view read from a project file has no sourceImage until it is first
    // shown (see PendingPreview): read it through PrintProject::SourceOf.
    CImage sourceImage;
    CImage displayImage;

    // A sourceImage still to be made from the file: a project is read, aligned,
    // cropped and computed without fitting its views into the preview, and
    // each view's preview is made the first time it is needed, cropped as the
    // zone was when the project crossed into "Calcul".
    struct PendingPreview {
        bool pending = false;
        bool cropped = false;
        // The crop: the zone of the picture as displayed in "Selection zone"
        // (slots 1 and 2 combined), as CropToZone saw it.
        std::array<int32_t, 4> zone{};
        int64_t dx = 0;
        int64_t dy = 0;
        double angle = 0.0;
        double zoom = 1.0;
    } pendingPreview;
};

}  // namespace pelorin
