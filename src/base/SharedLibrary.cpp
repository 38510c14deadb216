#include "SharedLibrary.h"

#include <dlfcn.h>

namespace pelorin {

SharedLibrary::SharedLibrary(const char* name) : m_name(name ? name : "") {
    if (m_name.empty()) {
        m_loadError = "no library named";
        return;
    }
    // RTLD_NOW: a library missing a symbol it needs fails here, not in the
    // middle of a decode. RTLD_LOCAL: its symbols stay out of the global
    // namespace, so no other library binds to them by accident.
    m_handle = dlopen(m_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* error = dlerror();
        m_loadError = error ? error : "cannot be opened";
    }
}

void* SharedLibrary::Symbol(const char* name) const {
    if (!m_handle || !name)
        return nullptr;
    return dlsym(m_handle, name);
}

}  // namespace pelorin
