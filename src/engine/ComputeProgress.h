#pragma once
// What a long computation shows while it runs: the busy message, a caption per
// view, the grey bar background and the growing red bar. The window draws these
// into the preview, the command line prints a progress line, tests record them.
#include <string>

namespace pelorin {

class ComputeProgress {
  public:
    virtual ~ComputeProgress() = default;
    // Black preview with a yellow text ("En train de calculer, un peu de patience...").
    virtual void BusyMessage(const std::string& /*text*/) {}
    // "calcul de l'image %d" for view number (1-based) of count.
    virtual void Caption(const std::string& /*text*/, int /*view*/, int /*count*/) {}
    // The grey rectangle behind the bar.
    virtual void Background() {}
    // The red bar at step of total (the bar is trunc(step * 200 / (total + 1)) pixels long).
    virtual void Step(int /*step*/, int /*total*/) {}
};

}  // namespace pelorin
