#pragma once
// The folder for intermediate files (repetition frames, webcam frames, the
// composer's project): $PELORIN_WORK_DIR, else $XDG_DATA_HOME/pelorin/work,
// else ~/.local/share/pelorin/work. Created on demand with mode 0700.
#include <string>

namespace pelorin {

// The folder's path (without a trailing '/'), created if missing. Empty when
// it cannot be created.
std::string WorkFolder();

// WorkFolder() + "/" + name; empty when the folder cannot be created.
std::string WorkPath(const std::string& name);

// Where the folder is configured to be, whether or not it exists (for
// messages naming a file that could not be written there).
std::string ConfiguredWorkFolder();

}  // namespace pelorin
