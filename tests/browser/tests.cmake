# `selfdoc html`: the command itself in every build that carries the page template, and its
# pages in headless Chromium (label browser). The pages run the engine built by em++, the
# same in both builds, so the sanitizer build leaves the browser out and runs only the
# command's own test.
if(NOT SELFDOC_PAGE_TEMPLATE)
  message(STATUS "selfdoc html: no page template, so no tests of it")
  return()
endif()
set(BROWSER_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME html_command_writes_one_self_contained_page
  COMMAND python3 ${BROWSER_TEST_DIR}/html_command_test.py $<TARGET_FILE:selfdoc>)

if(SELFDOC_SANITIZE)
  return()
endif()
find_program(SELFDOC_NODE node)
find_program(SELFDOC_NPM npm)
if(NOT SELFDOC_NODE OR NOT SELFDOC_NPM)
  message(FATAL_ERROR "the browser tests need node and npm (Debian packages nodejs and npm; "
                      "scripts/setup.sh test installs them)")
endif()
# puppeteer-core from the npm registry, as the lock file pins it; it drives the installed
# Chromium and downloads no browser.
set(browser_modules ${CMAKE_BINARY_DIR}/browser-tests)
add_custom_command(OUTPUT ${browser_modules}/node_modules/puppeteer-core/package.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${browser_modules}
  COMMAND ${CMAKE_COMMAND} -E copy ${BROWSER_TEST_DIR}/package.json ${BROWSER_TEST_DIR}/package-lock.json ${browser_modules}
  COMMAND ${CMAKE_COMMAND} -E chdir ${browser_modules} ${SELFDOC_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  DEPENDS ${BROWSER_TEST_DIR}/package.json ${BROWSER_TEST_DIR}/package-lock.json
  COMMENT "Installing puppeteer-core for the browser tests"
  VERBATIM)
add_custom_target(browser_test_modules ALL DEPENDS ${browser_modules}/node_modules/puppeteer-core/package.json)

foreach(part screens keys timing services printing layout address access crafted embed markdown long plain)
  add_test(NAME browser/${part}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${browser_modules}/node_modules
            ${SELFDOC_NODE} ${BROWSER_TEST_DIR}/page_test.js $<TARGET_FILE:selfdoc> ${CMAKE_SOURCE_DIR}/tests/screens
            ${CMAKE_CURRENT_BINARY_DIR}/browser-${part} ${part})
  set_tests_properties(browser/${part} PROPERTIES LABELS browser SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()
# Measured against the PC's clock: alone, so that no other test takes the CPU from its waits.
set_tests_properties(browser/timing PROPERTIES RUN_SERIAL TRUE)
