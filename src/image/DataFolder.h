#pragma once
// The folder of the files Pelorin reads at run time (the GraphicsMagick
// configuration): share/pelorin of the installation, found from the program's
// own place so that an installation works under any prefix (and from a
// DESTDIR) and never reads the tree it was built from.
#include <string>

namespace pelorin {

// In this order: $PELORIN_DATA_DIR when set; the installed folder, at the
// same place relative to the program as `cmake --install` puts it
// (bin/../share/pelorin); else share/pelorin in a folder above the program's
// (the top of the build tree, where the build copies the data). Empty when
// none exists. Looked up once.
const std::string& DataFolder();

// The lookup itself, from the program's folder (tests call it directly).
std::string FindDataFolder(const std::string& programFolder);

}  // namespace pelorin
