// Selection by colour: over the whole picture, or the connected region around
// a seed found by following its contour.
#include "SelectionMask.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "TexelOps.h"

namespace pelorin {

namespace {

// Classes of the region selection's cells.
constexpr uint8_t kNoMatch = 0;
constexpr uint8_t kMatch = 1;
constexpr uint8_t kOnContour = 2;
constexpr uint8_t kRejected = 3;  // the picture's border, or looked at and refused

// One cell per texel plus a ring around: cell (k, j) stands for texel
// (row k - 1, column j - 1).
constexpr int kMapSide = kTexelSide + 2;

struct Cell {
    int x = -1;  // column of the map
    int y = -1;  // row of the map
    friend bool operator==(const Cell&, const Cell&) = default;
};

class CellMap {
  public:
    CellMap(const TexelPicture& texels, Rgb reference, const std::array<int, 3>& tolerance)
        : m_cells(static_cast<size_t>(kMapSide) * kMapSide, kRejected) {
        const ColourRange range(reference, tolerance);
        for (int k = 2; k <= 510; ++k) {
            const uint8_t* texel = texels.At(k - 1, 1);
            uint8_t* cell = &At(k, 2);
            for (int j = 2; j <= 510; ++j, texel += 4)
                *cell++ = range.Matches(texel) ? kMatch : kNoMatch;
        }
    }
    uint8_t& At(int k, int j) { return m_cells[static_cast<size_t>(k) * kMapSide + j]; }
    static bool Inside(int k, int j) { return k >= 0 && k < kMapSide && j >= 0 && j < kMapSide; }

  private:
    std::vector<uint8_t> m_cells;
};

// The eight neighbours clockwise from "up", as (column, row) offsets.
constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// One step along the contour from cell, turning clockwise from direction:
// the first neighbour that matches (or is on the contour already) is marked
// as contour and returned; each refused neighbour is marked rejected.
// {-1, -1} when none of nine tries finds one.
Cell ContourStep(CellMap& map, Cell cell, int& direction) {
    for (int attempt = 0; attempt < 9; ++attempt) {
        const int x = cell.x + kStepX[direction];
        const int y = cell.y + kStepY[direction];
        if (CellMap::Inside(y, x)) {
            uint8_t& c = map.At(y, x);
            if (c == kMatch || c == kOnContour) {
                c = kOnContour;
                direction = (direction + 5) % 8;
                return {x, y};
            }
            c = kRejected;
        }
        direction = (direction + 1) % 8;
    }
    return {};
}

// Where a trace starts: the cell next to the first change of class met from
// the seed's row going one way, and the direction to search first.
struct TraceStart {
    bool valid = false;
    Cell cell;
    int direction = 0;
};

bool ValidStart(int start, int row) {
    return start > 1 && row > 1 && start < 513 && row < 513;
}

TraceStart RightStart(CellMap& map, int seedColumn, int row) {
    const uint8_t d = map.At(row, seedColumn + 1);
    for (int b = seedColumn + 2; b <= 512; ++b)
        if (map.At(row, b) != d) {
            const int start = d == kMatch ? b - 1 : b + 1;
            if (!ValidStart(start, row))
                return {};
            return {true, {start, row}, d == kMatch ? 3 : 7};
        }
    return {};
}

TraceStart LeftStart(CellMap& map, int seedColumn, int row) {
    const uint8_t d = map.At(row, seedColumn + 1);
    for (int b = seedColumn; b >= 1; --b)
        if (map.At(row, b) != d) {
            const int start = d == kMatch ? b + 1 : b - 1;
            if (!ValidStart(start, row))
                return {};
            return {true, {start, row}, d == kMatch ? 7 : 3};
        }
    return {};
}

// Follows the contour from start until it comes back, loses its way, or has
// taken more than kMaxTraceSteps + 1 steps; marks the returned cells red when
// they lie in [lo, hi) both ways.
void Trace(CellMap& map, TexelPicture& mask, const TraceStart& start, int lo, int hi) {
    Cell cell = start.cell;
    int direction = start.direction;
    for (int steps = 1;; ++steps) {
        cell = ContourStep(map, cell, direction);
        if (cell.x >= lo && cell.x < hi && cell.y >= lo && cell.y < hi)
            mask.Set(cell.y - 1, cell.x - 1, SelectionMask::kContour);
        if (cell.x < 0 || cell == start.cell || steps - 1 > SelectionMask::kMaxTraceSteps)
            return;
    }
}

}  // namespace

SelectionMask::SelectionMask() : m_selected(size_t{kTexelSide} * kTexelSide, 0) {
    Clear();
}

void SelectionMask::Clear() {
    m_mask.Fill(kCleared);
    std::fill(m_selected.begin(), m_selected.end(), uint8_t{0});
}

void SelectionMask::SelectMatching(const TexelPicture& texels, Rgb reference,
                                   const std::array<int, 3>& tolerance) {
    Clear();
    const ColourRange range(reference, tolerance);
    const uint8_t* texel = texels.Data();
    uint8_t* mask = m_mask.Data();
    for (size_t i = 0; i < TexelPicture::Size(); i += 4)
        if (range.Matches(texel + i)) {
            mask[i + 3] = kSelectedAlpha;
            m_selected[i / 4] = 1;
        }
}

void SelectionMask::SelectRegion(const TexelPicture& texels, Rgb reference,
                                 const std::array<int, 3>& tolerance, int seedColumn, int seedRow) {
    Clear();
    CellMap map(texels, reference, tolerance);
    if (TexelPicture::Inside(seedRow, seedColumn)) {
        const int row = seedRow + 1;
        const TraceStart right = RightStart(map, seedColumn, row);
        if (right.valid)
            Trace(map, m_mask, right, 1, 513);
        // The seed's class is read again: the right trace may have marked it.
        const TraceStart left = LeftStart(map, seedColumn, row);
        if (left.valid)
            Trace(map, m_mask, left, 3, 512);
    }
    // Between the crossings of the contour, row by row.
    for (int k = 1; k <= 512; ++k) {
        bool inside = false;
        const uint8_t* cells = &map.At(k, 0);
        uint8_t* texel = m_mask.At(k - 1, 0);
        for (int j = 1; j <= 512; ++j, texel += 4) {
            const uint8_t b = cells[j];
            const uint8_t a = cells[j + 1];
            if (b == kRejected)
                std::memcpy(texel, kBorder.data(), 4);
            // The area is its inside and its own contour; the refused
            // texels around it and the frame are only shown.
            if (b == kOnContour && k <= kTexelSide && j <= kTexelSide)
                Select(k - 1, j - 1);
            if (inside && b == kMatch) {
                texel[3] = kSelectedAlpha;
                Select(k - 1, j - 1);
                continue;
            }
            if (b == kRejected && a == kOnContour)
                inside = true;
            else if (b == kOnContour && a == kRejected)
                inside = false;
        }
    }
}

void SelectionMask::Invert() {
    for (uint8_t& selected : m_selected)
        selected = selected ? 0 : 1;
    uint8_t* t = m_mask.Data();
    for (size_t i = 3; i < TexelPicture::Size(); i += 4) {
        if (t[i] == kSelectedAlpha)
            t[i] = 0;
        else if (t[i] == 0)
            t[i] = kSelectedAlpha;
    }
}

void FillSelection(TexelPicture& texels, const SelectionMask& mask, const Rgba& rgba) {
    for (int r = 0; r < kTexelSide; ++r)
        for (int c = 0; c < kTexelSide; ++c)
            if (mask.IsSelected(r, c))
                texels.Set(r, c, rgba);
}

}  // namespace pelorin
