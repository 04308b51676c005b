#pragma once
// The ICU library that the charset reading and the transliteration open with dlopen the first
// time a text needs it (a UTF-8 or ASCII text never maps it), and the binding of its functions.

#include <dlfcn.h>
#include <unicode/uvernum.h>

#include <string>

namespace selfdoc {

// The names as the library exports them: ICU versions every C function (ucnv_open_72).
#define SELFDOC_ICU_QUOTED(name) #name
#define SELFDOC_ICU_NAME(name) SELFDOC_ICU_QUOTED(name)

// The i18n library (transforms, the charset detector); the common one it depends on comes with
// it, so a symbol of either is found through its handle.
inline constexpr const char* icuLibrary = "libicui18n.so." SELFDOC_ICU_NAME(U_ICU_VERSION_MAJOR_NUM);

// The library's handle, kept open for the run; nothing, and why in `why`, when it cannot load.
void* openIcuLibrary(std::string& why);

// Sets `function` to the library's function `name`; false, and why in `why`, when it lacks it.
template <typename Function>
bool bindIcu(void* handle, const char* name, Function& function, std::string& why) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr) why = std::string(icuLibrary) + " has no function " + name;
    return function != nullptr;
}

}  // namespace selfdoc
