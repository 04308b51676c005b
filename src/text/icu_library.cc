/*
 * Loads the ICU i18n library of the major version whose headers the program is compiled with, and
 * turns a failure into an installation hint.
 */
#include "text/icu_library.hh"

namespace selfdoc {

void* openIcuLibrary(std::string& why) {
    void* handle = dlopen(icuLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        why = std::string("ICU could not be loaded (") + (error ? error : icuLibrary) + "); install libicu" +
              SELFDOC_ICU_NAME(U_ICU_VERSION_MAJOR_NUM);
    }
    return handle;
}

}  // namespace selfdoc
