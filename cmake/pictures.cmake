# Pictures of the deliverables' screens for the README, made by `selfdoc shot` as PNG: the
# VGA's own pixels and glyphs, the same wherever the README is read, where an SVG's text takes
# the reader's fonts. The copies in docs/pictures/ are what the README shows; a test keeps
# them equal to what the build makes, and `make pictures` brings them up to date. They need
# the VGA glyphs (cmake/vga_glyphs.cmake); a build without them draws none.
if(NOT SELFDOC_VGA_GLYPHS)
  message(STATUS "README pictures: not drawn in this build (the PNG glyphs need fonts-pc and python3-fonttools)")
  return()
endif()
set(SELFDOC_PICTURES
  "manual-first-screen|manual|"
  "catalog-editors-page|catalog|F2")
set(SELFDOC_PICTURE_FILES)
foreach(picture ${SELFDOC_PICTURES})
  string(REPLACE "|" ";" parts "${picture}")
  list(GET parts 0 name)
  list(GET parts 1 deliverable)
  list(GET parts 2 keys)
  set(out ${CMAKE_BINARY_DIR}/pictures/${name}.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pictures
    COMMAND selfdoc shot ${CMAKE_BINARY_DIR}/${deliverable} "--keys=${keys}" -o ${out}
    DEPENDS selfdoc ${CMAKE_BINARY_DIR}/${deliverable}
    COMMENT "Drawing ${name}.png")
  list(APPEND SELFDOC_PICTURE_FILES ${out})
endforeach()
add_custom_target(pictures ALL DEPENDS ${SELFDOC_PICTURE_FILES})
add_dependencies(pictures deliverables)
