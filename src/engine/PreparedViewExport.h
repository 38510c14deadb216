#pragma once
// The "Exporter" of mode "Calcul": the prepared views written as pictures of
// their own instead of being interleaved. The job's size and lens are checked
// as for the computation, which refuses the same values.
#include <string>

#include "Interleave.h"

namespace pelorin {

// Each prepared view j as BASE<j>.bmp, BASE being path without its last four
// characters (its extension). A view that cannot be read was reported when
// it was; one that cannot be written is reported ("La sauvegarde a échoué").
InterleaveOutcome ExportViews(PrintProject& project, const InterleaveJob& job,
                              const std::string& path);

// The red-cyan anaglyph of two views as BASE_anag.bmp: view 1 with the red
// channel of view 0. More than two views are refused ("Pour un anaglyphe, il
// ne faut que deux images...").
InterleaveOutcome ExportAnaglyph(PrintProject& project, const InterleaveJob& job,
                                 const std::string& path);

}  // namespace pelorin
