#pragma once
// Long computations (the interleave of full-resolution views) run off the
// user-interface thread so the window keeps repainting and shows their
// progress; meanwhile it takes no input, as if the computation blocked it.
#include <atomic>
#include <functional>

namespace pelorin {

// Runs job on a worker thread and returns when it has ended. Until then the
// application handles paint and queued events but discards keyboard and
// pointer input and refuses to close windows. Messages the job shows to the
// user are shown by the user-interface thread, one at a time, while the job
// waits for each.
// With cancel given, the Escape key sets it meanwhile: the job polls it and
// stops early.
void RunWhileBusy(const std::function<void()>& job, std::atomic<bool>* cancel = nullptr);

// True while RunWhileBusy is running a job.
bool IsBusy();

}  // namespace pelorin
