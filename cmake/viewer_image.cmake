# The viewer image from its assembly source: NASM assembles src/dos/image.asm (every warning
# an error, as for the test programs), and a script
# turns the binary into a C++ array that the engine library embeds, and reports the room
# left in each code region.
find_program(NASM_EXECUTABLE nasm)
if(NOT NASM_EXECUTABLE)
  message(FATAL_ERROR "nasm not found: the viewer image is assembled with NASM. "
                      "Install the Debian package nasm (apt-get install nasm).")
endif()

file(GLOB_RECURSE SELFDOC_IMAGE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/dos/*.asm ${CMAKE_SOURCE_DIR}/src/dos/*.inc)
set(SELFDOC_IMAGE_BIN ${CMAKE_BINARY_DIR}/viewer_image.bin)
set(SELFDOC_IMAGE_MAP ${CMAKE_BINARY_DIR}/viewer_image.map)
set(SELFDOC_IMAGE_CC ${CMAKE_BINARY_DIR}/generated/viewer_image_bytes.cc)

# The numbers the image shares with the engine, written from the engine's headers.
add_executable(selfdoc_image_constants ${CMAKE_SOURCE_DIR}/src/dos/image_constants.cc)
target_include_directories(selfdoc_image_constants PRIVATE ${CMAKE_SOURCE_DIR}/src)
set(SELFDOC_IMAGE_CONSTANTS_DIR ${CMAKE_BINARY_DIR}/generated)
set(SELFDOC_IMAGE_CONSTANTS ${SELFDOC_IMAGE_CONSTANTS_DIR}/image_constants.inc)
set(SELFDOC_IMAGE_LAYOUT ${SELFDOC_IMAGE_CONSTANTS_DIR}/image_layout.cmake)
add_custom_command(OUTPUT ${SELFDOC_IMAGE_CONSTANTS} ${SELFDOC_IMAGE_LAYOUT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SELFDOC_IMAGE_CONSTANTS_DIR}
  COMMAND selfdoc_image_constants ${SELFDOC_IMAGE_CONSTANTS} ${SELFDOC_IMAGE_LAYOUT}
  DEPENDS selfdoc_image_constants
  COMMENT "Writing the image's shared constants from the engine's headers"
  VERBATIM)

add_custom_command(OUTPUT ${SELFDOC_IMAGE_BIN} ${SELFDOC_IMAGE_MAP} ${SELFDOC_IMAGE_CC}
  COMMAND ${NASM_EXECUTABLE} -f bin -w+all -Werror -I ${CMAKE_SOURCE_DIR}/src/dos/ -I ${SELFDOC_IMAGE_CONSTANTS_DIR}/
          -DMAPFILE=${SELFDOC_IMAGE_MAP} -o ${SELFDOC_IMAGE_BIN} ${CMAKE_SOURCE_DIR}/src/dos/image.asm
  COMMAND ${CMAKE_COMMAND} -DIMAGE=${SELFDOC_IMAGE_BIN} -DMAP=${SELFDOC_IMAGE_MAP} -DLAYOUT=${SELFDOC_IMAGE_LAYOUT}
          -DOUTPUT=${SELFDOC_IMAGE_CC} -P ${CMAKE_SOURCE_DIR}/cmake/embed_viewer_image.cmake
  DEPENDS ${SELFDOC_IMAGE_SOURCES} ${SELFDOC_IMAGE_CONSTANTS} ${SELFDOC_IMAGE_LAYOUT}
          ${CMAKE_SOURCE_DIR}/cmake/embed_viewer_image.cmake
  COMMENT "Assembling the viewer image from src/dos/image.asm"
  VERBATIM)
