#pragma once
// Telling that a library opened on first use is missing.
//
// The readers of rare formats stand on libraries opened when their first
// picture comes (SharedLibrary). When one cannot be opened, every picture of
// those formats fails to load; the user needs to know which library to
// install, not only that loading failed. So the first failure of each library
// is written to the image layer's channel and handed to the notice the
// program installed (the window shows it as a message).
#include <string>
#include <string_view>

namespace pelorin {

class SharedLibrary;

// Receives the sentence naming the missing library.
using MissingLibraryNotice = void (*)(const std::string& text);

// Installs the notice for the whole process (nullptr: none, the channel's line
// alone). Returns the previous one.
MissingLibraryNotice SetMissingLibraryNotice(MissingLibraryNotice notice);

// The sentence for library, which cannot be opened, needed to read formats
// (such as "PCX, PNM, PICT and WMF pictures").
std::string MissingLibraryText(const SharedLibrary& library, std::string_view formats);

// Reports library (not loaded) once per library name in the process: an
// error line on the image layer's channel, then the installed notice.
void ReportMissingLibrary(const SharedLibrary& library, std::string_view formats);

}  // namespace pelorin
