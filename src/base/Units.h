#pragma once
// Lengths on paper: inches, centimetres, metres. Print sizes are given in cm,
// lenses and resolutions per inch.
namespace pelorin {

inline constexpr double kCmPerInch = 2.54;
inline constexpr double kInchPerCm = 1.0 / kCmPerInch;  // 0.39370078740157477
inline constexpr double kMetresPerInch = 0.0254;
// PDF and print pages measure in points.
inline constexpr double kPointsPerInch = 72.0;

// The interleave turns lenses per inch into lenses per cm in single
// precision: every print size it corrects to whole lenses (and writes back
// into projects) depends on this rounding of 1 / 2.54, so it stays a float.
inline constexpr float kInchPerCmRoundedToFloat = static_cast<float>(kInchPerCm);
static_assert(kInchPerCmRoundedToFloat == 0.39370078f);

}  // namespace pelorin
