# The set-up script's decisions, with dpkg, apt-get and sudo faked.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME setup/decisions
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/setup_test.py ${CMAKE_SOURCE_DIR}/scripts/setup.sh)
endif()
