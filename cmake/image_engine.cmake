# The image engine: the viewer image's own 8086 code run on libx86emu. Debian ships the
# library as a shared one only, so it is linked into the selfdoc program alone: the front-end
# source that calls it (src/cli/image_engine_entry.cc) is compiled into selfdoc and the tests,
# and a program built from the other front-end sources with src/cli/native_engine_only.cc
# carries the C++ engine only.
find_path(SELFDOC_X86EMU_INCLUDE_DIR x86emu.h)
find_library(SELFDOC_X86EMU_LIBRARY x86emu)
if(NOT SELFDOC_X86EMU_INCLUDE_DIR OR NOT SELFDOC_X86EMU_LIBRARY)
  message(FATAL_ERROR "libx86emu not found (x86emu.h and the library): install the Debian package libx86emu-dev")
endif()

file(GLOB IMAGE_ENGINE_SOURCES CONFIGURE_DEPENDS src/image_engine/*.cc)
add_library(selfdoc_image_engine STATIC ${IMAGE_ENGINE_SOURCES})
target_include_directories(selfdoc_image_engine PUBLIC src)
target_include_directories(selfdoc_image_engine SYSTEM PRIVATE ${SELFDOC_X86EMU_INCLUDE_DIR})
target_link_libraries(selfdoc_image_engine PUBLIC selfdoc_engine ${SELFDOC_X86EMU_LIBRARY})

# Linked as objects, so that the entry is there whatever the order of the libraries.
add_library(selfdoc_with_image_engine OBJECT src/cli/image_engine_entry.cc)
target_link_libraries(selfdoc_with_image_engine PUBLIC selfdoc_cli selfdoc_image_engine)
add_library(selfdoc_native_engine_only OBJECT src/cli/native_engine_only.cc)
target_link_libraries(selfdoc_native_engine_only PUBLIC selfdoc_cli)
