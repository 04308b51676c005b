# Puts the engine, the page script and the glyphs into the page's HTML. The places that
# `selfdoc html` fills (the title, the document, the text as it reads) must stand in it exactly
# once, and nothing put in may end the inline script early.
file(READ ${SHELL} page)
file(READ ${SCRIPT} script)
file(READ ${ENGINE} engine)
file(READ ${FONT} font)
file(READ ${WASM} wasm)
# The page script without its comment lines and indentation, which a reader of the page has
# no use for (the source keeps them); no line of it is in a string or a template literal
# that spans lines.
string(PREPEND script "\n")
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" script "${script}")
string(REGEX REPLACE "\n[ \t]+" "\n" script "${script}")
foreach(part script engine)
  string(FIND "${${part}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "the page's ${part} holds '</script', which would end its inline script")
  endif()
endforeach()
string(REPLACE "@SELFDOC_FONT@" "${font}" page "${page}")
string(REPLACE "@SELFDOC_WASM@" "${wasm}" page "${page}")
string(REPLACE "@SELFDOC_PAGE_SCRIPT@" "${script}" page "${page}")
string(REPLACE "@SELFDOC_ENGINE@" "${engine}" page "${page}")
foreach(marker @SELFDOC_TITLE@ @SELFDOC_DOCUMENT@ @SELFDOC_TEXT@)
  string(REGEX MATCHALL "${marker}" found "${page}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "the page template holds ${marker} ${count} times, not once")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${page}")
