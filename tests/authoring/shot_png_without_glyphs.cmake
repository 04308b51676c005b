# `selfdoc shot -o OUT.png` in a build without the VGA glyphs: the packages to install
# named (exit 2), no OUT written, while the SVG of the same screen is still written.
file(REMOVE ${OUT} ${OUT}.svg)
execute_process(COMMAND ${SELFDOC} shot ${TEXT} -o ${OUT} RESULT_VARIABLE status ERROR_VARIABLE said)
if(NOT status EQUAL 2 OR NOT said MATCHES "fonts-pc and python3-fonttools" OR EXISTS ${OUT})
  message(FATAL_ERROR "shot -o X.png without glyphs: exit ${status}, said: ${said}")
endif()
execute_process(COMMAND ${SELFDOC} shot ${TEXT} -o ${OUT}.svg RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUT}.svg)
  message(FATAL_ERROR "shot -o X.svg without glyphs: exit ${status}")
endif()
