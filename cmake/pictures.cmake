# Pictures of the deliverables' screens for the README, made by `selfdoc shot`. The copies in
# docs/pictures/ are what the README shows; a test keeps them equal to what the build makes,
# and `make pictures` brings them up to date.
set(SELFDOC_PICTURES
  "manual-first-screen|manual|"
  "catalog-editors-page|catalog|F2")
set(SELFDOC_PICTURE_FILES)
foreach(picture ${SELFDOC_PICTURES})
  string(REPLACE "|" ";" parts "${picture}")
  list(GET parts 0 name)
  list(GET parts 1 deliverable)
  list(GET parts 2 keys)
  set(out ${CMAKE_BINARY_DIR}/pictures/${name}.svg)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pictures
    COMMAND selfdoc shot ${CMAKE_BINARY_DIR}/${deliverable} "--keys=${keys}" -o ${out}
    DEPENDS selfdoc ${CMAKE_BINARY_DIR}/${deliverable}
    COMMENT "Drawing ${name}.svg")
  list(APPEND SELFDOC_PICTURE_FILES ${out})
endforeach()
add_custom_target(pictures ALL DEPENDS ${SELFDOC_PICTURE_FILES})
add_dependencies(pictures deliverables)
