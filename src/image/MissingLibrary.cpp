/*
 * Reports a library that failed to open at most once per name in the process, first on the image
 * layer's channel and then to the optional installed notice. The notice pointer is atomic, so it
 * can be swapped while reports run.
 */
#include "MissingLibrary.h"

#include <atomic>
#include <mutex>
#include <set>

#include "IplMessage.h"
#include "SharedLibrary.h"

namespace pelorin {
namespace {

std::atomic<MissingLibraryNotice> g_notice{nullptr};

}  // namespace

MissingLibraryNotice SetMissingLibraryNotice(MissingLibraryNotice notice) {
    return g_notice.exchange(notice);
}

std::string MissingLibraryText(const SharedLibrary& library, std::string_view formats) {
    std::string text = "The library " + library.Name() + " cannot be opened, so " +
                       std::string(formats) + " cannot be read";
    if (!library.LoadError().empty())
        text += " (" + library.LoadError() + ")";
    text += ". Install the package that provides it.";
    return text;
}

void ReportMissingLibrary(const SharedLibrary& library, std::string_view formats) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // The lock covers only the set: a name already present returns here, and the text is built
        // and sent outside the lock.
        if (!reported.insert(library.Name()).second)
            return;
    }
    const std::string text = MissingLibraryText(library, formats);
    ipl::ShowMessage(ipl::kError, text);
    if (const MissingLibraryNotice notice = g_notice.load())
        notice(text);
}

}  // namespace pelorin
