# The engine calls the PC only through src/pc/pc.hh: no stdio, streams, POSIX, clocks,
# environment or process calls in its sources.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/src/package/*.cc ${SOURCE_DIR}/src/package/*.hh
  ${SOURCE_DIR}/src/control/*.cc ${SOURCE_DIR}/src/control/*.hh
  ${SOURCE_DIR}/src/screen/*.cc ${SOURCE_DIR}/src/screen/*.hh
  ${SOURCE_DIR}/src/render/*.cc ${SOURCE_DIR}/src/render/*.hh
  ${SOURCE_DIR}/src/navigation/*.cc ${SOURCE_DIR}/src/navigation/*.hh
  ${SOURCE_DIR}/src/tools/*.cc ${SOURCE_DIR}/src/tools/*.hh)
set(forbidden_includes cstdio stdio.h iostream fstream sstream unistd.h chrono ctime time.h thread
    cstdlib stdlib.h filesystem termios.h fcntl.h sys/)
set(forbidden_calls "printf" "fopen" "getenv" "std::exit" "system\\(" "std::cout" "std::cerr" "::time\\(")
set(failures "")
foreach(source ${sources})
  file(READ ${source} text)
  foreach(header ${forbidden_includes})
    if(text MATCHES "#include <${header}")
      list(APPEND failures "${source}: includes <${header}>")
    endif()
  endforeach()
  foreach(call ${forbidden_calls})
    if(text MATCHES "${call}")
      list(APPEND failures "${source}: calls ${call}")
    endif()
  endforeach()
  string(REGEX MATCHALL "#include \"pc/[^\"]*\"" platform_includes "${text}")
  foreach(include ${platform_includes})
    if(NOT include STREQUAL "#include \"pc/pc.hh\"")
      list(APPEND failures "${source}: ${include}")
    endif()
  endforeach()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "engine code reaches past the PC interface:\n${failures}")
endif()
