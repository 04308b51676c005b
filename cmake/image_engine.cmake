# The image engine: the viewer image's own 8086 code run on libx86emu. The library is opened
# with dlopen the first time an image runs, so no program links it and none maps it at
# start-up; only its header is needed to build. The front-end source that reaches the engine
# (src/program/image_engine_entry.cc) is compiled into selfdoc and the tests, and a program built
# from the other front-end sources with src/program/native_engine_only.cc carries the C++ engine
# only.
find_path(SELFDOC_X86EMU_INCLUDE_DIR x86emu.h)
if(NOT SELFDOC_X86EMU_INCLUDE_DIR)
  message(FATAL_ERROR "libx86emu not found (x86emu.h and the library): install the Debian package libx86emu-dev")
endif()
# glibc has dlopen in libc itself since 2.34; older ones keep it in libdl.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <dlfcn.h>
int main() { return dlopen(\"x\", RTLD_NOW) != nullptr; }" SELFDOC_DLOPEN_IN_LIBC)
set(SELFDOC_DLOPEN_LIBRARY)
if(NOT SELFDOC_DLOPEN_IN_LIBC)
  set(SELFDOC_DLOPEN_LIBRARY ${CMAKE_DL_LIBS})
endif()

file(GLOB IMAGE_ENGINE_SOURCES CONFIGURE_DEPENDS src/image_engine/*.cc)
add_library(selfdoc_image_engine STATIC ${IMAGE_ENGINE_SOURCES})
target_include_directories(selfdoc_image_engine PUBLIC src)
target_include_directories(selfdoc_image_engine SYSTEM PRIVATE ${SELFDOC_X86EMU_INCLUDE_DIR})
target_link_libraries(selfdoc_image_engine PUBLIC selfdoc_engine ${SELFDOC_DLOPEN_LIBRARY})

# Linked as objects, so that the entry is there whatever the order of the libraries.
add_library(selfdoc_with_image_engine OBJECT src/program/image_engine_entry.cc)
target_link_libraries(selfdoc_with_image_engine PUBLIC selfdoc_cli selfdoc_image_engine)
add_library(selfdoc_native_engine_only OBJECT src/program/native_engine_only.cc)
target_link_libraries(selfdoc_native_engine_only PUBLIC selfdoc_cli)
