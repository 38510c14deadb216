#pragma once
// What every print geometry counts in lenses, whatever resolution it is laid
// out at: the lenses across the print, the print size corrected to whole
// lenses, and the margin rounded to the lens pitch. The picture-column
// interleave and the picture at a device resolution both take their sizes
// from here, so a print keeps the same lenses on either road.
//
// The corrected values are written back and come in again at the next
// computation of the same project. Counting from them must give the same
// lenses: see WholeLenses.
#include "Units.h"

namespace pelorin {

// Lenses per centimetre of a sheet of lpi lenses per inch: lpi * kLensesPerInchToCm
// (in single precision, see Units.h).
inline constexpr float kLensesPerInchToCm = kInchPerCmRoundedToFloat;

inline constexpr const char* kNonPositiveValuesMessage =
    "Les valeurs lpi, largeur et hauteur doivent être positives.";
inline constexpr const char* kBelowOneLensMessage =
    "L'impression doit couvrir au moins une lentille.";
inline constexpr const char* kTooLargeMessage = "Le résultat serait trop grand pour être calculé.";

// L, lenses per centimetre.
double SheetLensesPerCm(float lpi);

// lpi, width and height are all positive and finite: a print can be computed
// from them (every lens count divides by them). Otherwise the caller refuses
// with kNonPositiveValuesMessage.
bool PrintValuesUsable(float lpi, float widthCm, float heightCm);

// trunc for counts of lenses. A size written back as nL / L in single
// precision comes back a hair under nL lenses; a relative millionth lets it
// keep its count, far below anything a user types.
double WholeLenses(double lenses);

// The print size on whole lenses across the lens direction (the width in 3D,
// the height in Flip); the other side keeps the proportion H / W as given.
struct WholeLensSize {
    double nL = 0.0;  // below 1: the print covers no lens (kBelowOneLensMessage)
    float widthCm = 0.0f;
    float heightCm = 0.0f;
};
WholeLensSize CorrectToWholeLenses(double lensesPerCm, float widthCm, float heightCm, bool flip);

// The margin in lenses. Its picture lines are the whole lenses of the margin
// as given; the margin written back is rounded down to tenths of a lens
// pitch; the alignment strip marks lenses k = 1, 2, ... while
// k < m * 0.1 * L with that rounded m. A negative or non-finite margin is no
// margin.
struct LensMargin {
    double wholeLenses = 0.0;  // lens blocks before the views
    double stripLenses = 0.0;  // of those, the ones carrying the alignment strip
    float marginMm = 0.0f;     // written back
};
LensMargin RoundMarginToLenses(double lensesPerCm, float marginMm);

}  // namespace pelorin
