/*
 * Returns the installed Desktop, or else a function-local QtDesktop built on first use.
 */
#include "Desktop.h"

#include "QtDesktop.h"

namespace pelorin {
namespace {
Desktop* g_installed = nullptr;
}  // namespace

Desktop& CurrentDesktop() {
    static QtDesktop qtDesktop;
    return g_installed ? *g_installed : qtDesktop;
}

Desktop* SetDesktop(Desktop* desktop) {
    Desktop* previous = g_installed;
    g_installed = desktop;
    return previous;
}

}  // namespace pelorin
