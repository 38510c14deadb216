// Placeholder until the interleave computation is written: fails loudly.
#include "Interleave.h"

#include "UserMessages.h"

namespace pelorin {

InterleaveOutcome ComputeInterleave(PrintProject&, float&, float&, float, bool,
                                    const std::string&, bool, ComputeProgress*, float&) {
    ShowUserMessage("The interleave computation is not available in this build.");
    return {};
}

}  // namespace pelorin
