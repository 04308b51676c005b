# The layers of src/: which folder may include which (layer_rules.txt).
add_test(NAME layers_include_only_what_they_may
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
