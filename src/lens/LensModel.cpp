#include "LensModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pelorin {

int LensPrint::Lines() const {
    if (!picture)
        return 0;
    return static_cast<int>(flip ? picture->GetHeight() : picture->GetWidth());
}

int LensPrint::Along() const {
    if (!picture)
        return 0;
    return static_cast<int>(flip ? picture->GetWidth() : picture->GetHeight());
}

std::string AngleRangeMessage(double viewAngleDeg) {
    char text[160];
    std::snprintf(text, sizeof text, "L'angle doit être compris entre %g et %g degrés.",
                  -viewAngleDeg / 2.0, viewAngleDeg / 2.0);
    return text;
}

namespace {

constexpr double kMaxLensesPerSample = 64.0;

bool Positive(double v) {
    return std::isfinite(v) && v > 0.0;
}

}  // namespace

std::string CheckLensSettings(const LensPrint& print, const LensSettings& settings) {
    if (!print.picture || print.picture->IsEmpty() || print.picture->GetBits() != 24)
        return kNoPictureMessage;
    if (!Positive(print.pitchLines) || !Positive(print.lpi) || !Positive(settings.trueLpi))
        return kTruePitchMessage;
    if (settings.trueLpi > print.lpi * 10.0 || settings.trueLpi < print.lpi / 10.0)
        return kTruePitchRangeMessage;
    if (!Positive(settings.viewAngleDeg) || settings.viewAngleDeg > kMaxViewAngleDeg)
        return kViewAngleMessage;
    if (!std::isfinite(settings.spread) || settings.spread < 0.0 || settings.spread > 1.0)
        return kSpreadMessage;
    return {};
}

std::string CheckLensAngle(const LensSettings& settings, double angleDeg) {
    const double half = settings.viewAngleDeg / 2.0;
    if (!std::isfinite(angleDeg) || angleDeg < -half || angleDeg > half)
        return AngleRangeMessage(settings.viewAngleDeg);
    return {};
}

namespace {

// The pitches are the same lens sheet when they agree to the precision lpi
// values are kept in (a project's lpi is a 32-bit float).
bool SamePitch(const LensPrint& print, const LensSettings& settings) {
    return static_cast<float>(settings.trueLpi) == static_cast<float>(print.lpi);
}

}  // namespace

double TruePitchLines(const LensPrint& print, const LensSettings& settings) {
    // Equal pitches keep the print's pitch exactly, so the lens boundaries of
    // an integer pitch fall on whole lines.
    if (SamePitch(print, settings))
        return print.pitchLines;
    return print.pitchLines * print.lpi / settings.trueLpi;
}

double StripPosition(const LensSettings& settings, double angleDeg) {
    return std::clamp(0.5 - angleDeg / settings.viewAngleDeg, 0.0, 1.0);
}

namespace {

// The lens of the sheet over line coordinate `at`, and the window of the
// lens the eye sees through it: [a, b] in line coordinates, inside the lens.
struct LensWindow {
    double lensStart, lensEnd, a, b;
};

LensWindow WindowOfLens(double pitch, double strip, double halfWidth, double k) {
    LensWindow w;
    w.lensStart = k * pitch;
    w.lensEnd = (k + 1.0) * pitch;
    const double centre = w.lensStart + strip * pitch;
    w.a = centre - halfWidth;
    w.b = centre + halfWidth;
    // The window stays inside its lens: at the lens's edges it shows the
    // neighbouring strip of the same lens, never the next lens.
    if (w.a < w.lensStart) {
        w.b += w.lensStart - w.a;
        w.a = w.lensStart;
    }
    if (w.b > w.lensEnd) {
        w.a -= w.b - w.lensEnd;
        w.b = w.lensEnd;
    }
    w.a = std::max(w.a, w.lensStart);
    return w;
}

LensWindow WindowAt(double pitch, double strip, double halfWidth, double at) {
    return WindowOfLens(pitch, strip, halfWidth, std::floor(at / pitch));
}

// How far past the picture's last line a lens boundary may fall and still be
// the picture's edge: an equal-pitch sheet's last lens ends on the last line
// up to the rounding of k * pitch.
constexpr double kEdgeSlack = 1e-6;

bool PastThePicture(double coordinate, int lines) {
    return coordinate >= lines + kEdgeSlack;
}

int LineOf(double coordinate, double lensStart, double lensEnd, int lines) {
    // The lens's last line, not the next lens's first, at its very end.
    if (coordinate >= lensEnd)
        coordinate = std::nextafter(lensEnd, lensStart);
    return std::clamp(static_cast<int>(std::floor(coordinate)), 0, lines - 1);
}

// The line the lens shows at `coordinate`, or `lines` (the paper) when that
// lies past the picture: a sheet's last lens may hang past the picture.
int LineOrPaper(double coordinate, double lensStart, double lensEnd, int lines) {
    if (PastThePicture(std::min(coordinate, std::nextafter(lensEnd, lensStart)), lines))
        return lines;
    return LineOf(coordinate, lensStart, lensEnd, lines);
}

// Shares in doubles (adding up to `total`) to 65536ths adding up to exactly
// 65536, the rounding left on the largest share.
void AppendNormalised(std::vector<std::pair<int32_t, double>>& shares, double total,
                      AxisTaps& out) {
    uint32_t sum = 0;
    size_t largest = out.taps.size();
    double largestShare = -1.0;
    for (const auto& [line, share] : shares) {
        const uint32_t w = static_cast<uint32_t>(share / total * 65536.0);
        if (share > largestShare) {
            largestShare = share;
            largest = out.taps.size();
        }
        out.taps.push_back({line, w});
        sum += w;
    }
    if (largest < out.taps.size())
        out.taps[largest].weight += 65536u - sum;
    out.first.push_back(static_cast<uint32_t>(out.taps.size()));
    shares.clear();
}

// Adds the lines under [a, b) with their overlaps times `scale`.
void AddBox(double a, double b, int lines, double scale,
            std::vector<std::pair<int32_t, double>>& shares) {
    a = std::max(a, 0.0);
    b = std::min(b, static_cast<double>(lines));
    if (b <= a)
        return;
    const double length = b - a;
    for (int j = static_cast<int>(std::floor(a)); j < lines && j < b; ++j) {
        const double overlap = std::min(b, j + 1.0) - std::max(a, static_cast<double>(j));
        if (overlap > 0.0)
            shares.emplace_back(j, scale * overlap / length);
    }
}

// The window [a, b) of a lens, `scale` shared by the lines under it and the
// paper past the picture's last line (line `lines`), by how much of the
// window each covers.
void AddWindow(double a, double b, int lines, double scale,
               std::vector<std::pair<int32_t, double>>& shares) {
    if (!PastThePicture(b, lines)) {
        AddBox(a, b, lines, scale, shares);
        return;
    }
    const double length = b - a;
    const double onPicture = std::max(0.0, lines - a);
    if (onPicture > 0.0)
        AddBox(a, lines, lines, scale * onPicture / length, shares);
    shares.emplace_back(lines, scale * (length - onPicture) / length);
}

}  // namespace

double SeenCoordinate(const LensPrint& print, const LensSettings& settings, double angleDeg,
                      double at) {
    const LensWindow w =
        WindowAt(TruePitchLines(print, settings), StripPosition(settings, angleDeg), 0.0, at);
    return std::clamp((w.a + w.b) / 2.0, 0.0, static_cast<double>(print.Lines()));
}

int SeenLine(const LensPrint& print, const LensSettings& settings, double angleDeg, double at) {
    const LensWindow w =
        WindowAt(TruePitchLines(print, settings), StripPosition(settings, angleDeg), 0.0, at);
    return LineOrPaper(w.a, w.lensStart, w.lensEnd, print.Lines());
}

double DriftLenses(const LensPrint& print, const LensSettings& settings) {
    if (SamePitch(print, settings))
        return 0.0;
    return print.Lines() / print.pitchLines * (1.0 - settings.trueLpi / print.lpi);
}

AxisTaps AcrossTaps(const LensPrint& print, const LensSettings& settings, double angleDeg,
                    int samples) {
    AxisTaps out;
    const int lines = print.Lines();
    if (samples <= 0 || lines <= 0)
        return out;
    const double pitch = TruePitchLines(print, settings);
    const double strip = StripPosition(settings, angleDeg);
    const double halfWidth = settings.spread * pitch / 2.0;
    out.first.reserve(samples + 1);
    out.first.push_back(0);
    std::vector<std::pair<int32_t, double>> shares;
    const double step = static_cast<double>(lines) / samples;
    for (int i = 0; i < samples; ++i) {
        // (the last footprint ends on the picture's last line, not a rounding
        // past it on a lens wholly off the picture)
        const double x0 = i * step, x1 = std::min((i + 1) * step, static_cast<double>(lines));
        // Every lens under the footprint, by the share of it that it covers
        // (a sample over very many lenses takes an even choice of them).
        const double firstLens = std::floor(x0 / pitch);
        const double lensStep =
            std::max(1.0, std::ceil((x1 / pitch - firstLens) / kMaxLensesPerSample));
        for (double k = firstLens; k * pitch < x1; k += lensStep) {
            const LensWindow w = WindowOfLens(pitch, strip, halfWidth, k);
            const double share = (std::min(x1, w.lensEnd) - std::max(x0, w.lensStart)) / step;
            if (share <= 0.0)
                continue;
            if (w.b - w.a < 1e-9)
                shares.emplace_back(LineOrPaper(w.a, w.lensStart, w.lensEnd, lines), share);
            else
                AddWindow(w.a, w.b, lines, share, shares);
        }
        double total = 0.0;
        for (const auto& s : shares)
            total += s.second;
        if (total <= 0.0) {
            shares.assign(1, {LineOf(x0, 0.0, lines, lines), 1.0});
            total = 1.0;
        }
        AppendNormalised(shares, total, out);
    }
    return out;
}

AxisTaps AlongTaps(int pixels, int samples) {
    AxisTaps out;
    if (samples <= 0 || pixels <= 0)
        return out;
    out.first.reserve(samples + 1);
    out.first.push_back(0);
    std::vector<std::pair<int32_t, double>> shares;
    const double step = static_cast<double>(pixels) / samples;
    for (int i = 0; i < samples; ++i) {
        const double y0 = i * step, y1 = (i + 1) * step;
        if (step <= 1.0) {
            // Enlarging: the pixel under the sample's centre.
            const int y = std::min(pixels - 1, static_cast<int>((y0 + y1) / 2.0));
            shares.emplace_back(y, 1.0);
        } else {
            AddBox(y0, y1, pixels, 1.0, shares);
        }
        double total = 0.0;
        for (const auto& s : shares)
            total += s.second;
        AppendNormalised(shares, total, out);
    }
    return out;
}

namespace {

// The picture's height over its width on paper (the pixels' proportions
// when the size on paper is unknown).
double PaperAspect(const LensPrint& print) {
    if (Positive(print.widthCm) && Positive(print.heightCm))
        return print.heightCm / print.widthCm;
    if (print.picture && print.picture->GetWidth() > 0)
        return static_cast<double>(print.picture->GetHeight()) / print.picture->GetWidth();
    return 1.0;
}

}  // namespace

int ViewHeightForWidth(const LensPrint& print, int width) {
    const double h = std::round(std::max(width, 1) * PaperAspect(print));
    return static_cast<int>(std::clamp(h, 1.0, 65535.0));
}

void FitViewSize(const LensPrint& print, int maxWidth, int maxHeight, int& width, int& height) {
    maxWidth = std::max(maxWidth, 1);
    maxHeight = std::max(maxHeight, 1);
    const double aspect = PaperAspect(print);
    if (maxWidth * aspect <= maxHeight) {
        width = maxWidth;
        height = std::max(1, static_cast<int>(std::round(maxWidth * aspect)));
    } else {
        height = maxHeight;
        width = std::max(1, static_cast<int>(std::round(maxHeight / aspect)));
    }
}

std::vector<int> ColumnLayoutViews(int lines, int viewCount, int n, int marginLines) {
    std::vector<int> views(std::max(lines, 0), -1);
    if (viewCount <= 0 || n <= 0)
        return views;
    const int block = viewCount * n;
    for (int i = std::max(marginLines, 0); i < lines; ++i) {
        const int inBlock = (i - marginLines) % block;
        views[i] = viewCount - 1 - inBlock / n;
    }
    return views;
}

int ColumnLayoutPitch(int lines, int viewCount, double lensesAcross) {
    if (lines <= 0 || viewCount <= 0 || !Positive(lensesAcross))
        return 0;
    const double estimate = lines / lensesAcross / viewCount;
    const int nearest = std::max(1, static_cast<int>(std::lround(estimate)));
    for (int delta : {0, -1, 1, -2, 2}) {
        const int n = nearest + delta;
        if (n < 1)
            continue;
        const int block = n * viewCount;
        if (lines % block != 0)
            continue;
        if (std::abs(lines / block - lensesAcross) <= std::max(2.0, 0.02 * lensesAcross))
            return block;
    }
    return 0;
}

LensPrint ColumnPrint(const CStdImage& picture, bool flip, double lpi, double widthCm,
                      double heightCm, double marginMm, int viewCount) {
    LensPrint print;
    print.picture = &picture;
    print.flip = flip;
    print.lpi = lpi;
    const double margin = std::max(marginMm, 0.0) * 0.1;
    print.widthCm = widthCm + (flip ? 0.0 : margin);
    print.heightCm = heightCm + (flip ? margin : 0.0);
    const double lenses = lpi / 2.54 * (flip ? print.heightCm : print.widthCm);
    const int block = ColumnLayoutPitch(print.Lines(), viewCount, lenses);
    print.pitchLines = block > 0 ? block : (lenses > 0.0 ? print.Lines() / lenses : 0.0);
    return print;
}

}  // namespace pelorin
