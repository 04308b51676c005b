# The two deliverables: document programs, the viewer program with a document in its slot,
# the same program bytes in both outside the slot. Titles of 20 and 31 characters, centred as
# the packer centres every title.
set(SELFDOC_CATALOG_TITLE "A Software Catalogue")
set(SELFDOC_MANUAL_TITLE "The selfdoc Manual, Version 1.0")

foreach(deliverable catalog manual)
  string(TOUPPER ${deliverable} upper)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${deliverable}
    COMMAND selfdoc pack ${CMAKE_SOURCE_DIR}/docs/${deliverable}.txt -o ${CMAKE_BINARY_DIR}/${deliverable}
            --title "${SELFDOC_${upper}_TITLE}" --exe
    DEPENDS selfdoc selfdoc-viewer ${CMAKE_SOURCE_DIR}/docs/${deliverable}.txt
    COMMENT "Making ${deliverable} from docs/${deliverable}.txt")
  # The same document as a DOS program: the self-displaying file alone, the bytes that the
  # program above carries.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${upper}.EXE
    COMMAND selfdoc pack ${CMAKE_SOURCE_DIR}/docs/${deliverable}.txt -o ${CMAKE_BINARY_DIR}/${upper}.EXE
            --title "${SELFDOC_${upper}_TITLE}"
    DEPENDS selfdoc ${CMAKE_SOURCE_DIR}/docs/${deliverable}.txt
    COMMENT "Making ${upper}.EXE, the DOS file of docs/${deliverable}.txt")
endforeach()
# This project's own Markdown as documents, written as every Markdown text is: the README
# (selfdoc-readme, with its web page) and the architecture page (selfdoc-architecture). Their
# few characters that code page 437 lacks (arrows, a check mark) are transliterated.
set(SELFDOC_MARKDOWN_DOCUMENTS readme architecture)
set(SELFDOC_readme_SOURCE ${CMAKE_SOURCE_DIR}/README.md)
set(SELFDOC_architecture_SOURCE ${CMAKE_SOURCE_DIR}/docs/architecture.md)
set(SELFDOC_MARKDOWN_OUTPUTS)
foreach(document ${SELFDOC_MARKDOWN_DOCUMENTS})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${document}
    COMMAND selfdoc pack ${SELFDOC_${document}_SOURCE} -o ${CMAKE_BINARY_DIR}/${document} --translit --exe
    DEPENDS selfdoc selfdoc-viewer ${SELFDOC_${document}_SOURCE}
    COMMENT "Making ${document} from its Markdown")
  list(APPEND SELFDOC_MARKDOWN_OUTPUTS ${CMAKE_BINARY_DIR}/${document})
endforeach()
add_custom_target(deliverables ALL DEPENDS ${CMAKE_BINARY_DIR}/catalog ${CMAKE_BINARY_DIR}/manual
                                           ${CMAKE_BINARY_DIR}/CATALOG.EXE ${CMAKE_BINARY_DIR}/MANUAL.EXE
                                           ${SELFDOC_MARKDOWN_OUTPUTS})

include(GNUInstallDirs)
install(TARGETS selfdoc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# selfdoc goes in stripped whichever way it is installed; the documents are stripped already.
if(CMAKE_STRIP AND NOT SELFDOC_SANITIZE)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/selfdoc\")")
endif()
install(PROGRAMS ${CMAKE_BINARY_DIR}/catalog DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME selfdoc-catalog)
install(PROGRAMS ${CMAKE_BINARY_DIR}/manual DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME selfdoc-manual)
foreach(document ${SELFDOC_MARKDOWN_DOCUMENTS})
  install(PROGRAMS ${CMAKE_BINARY_DIR}/${document} DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME selfdoc-${document})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/docs/selfdoc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/CATALOG.EXE ${CMAKE_BINARY_DIR}/MANUAL.EXE
        DESTINATION ${CMAKE_INSTALL_DATADIR}/selfdoc)

# The manual as a web page, where the build has the page template: selfdoc-manual.html, which
# the README links to, installed beside the DOS files.
if(SELFDOC_PAGE_TEMPLATE)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/selfdoc-manual.html
    COMMAND selfdoc html ${CMAKE_BINARY_DIR}/manual -o ${CMAKE_BINARY_DIR}/selfdoc-manual.html
    DEPENDS selfdoc ${CMAKE_BINARY_DIR}/manual
    COMMENT "Making selfdoc-manual.html, the manual as a web page")
  # The README's page beside it.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/selfdoc-readme.html
    COMMAND selfdoc html ${CMAKE_BINARY_DIR}/readme -o ${CMAKE_BINARY_DIR}/selfdoc-readme.html
    DEPENDS selfdoc ${CMAKE_BINARY_DIR}/readme
    COMMENT "Making selfdoc-readme.html, the README as a web page")
  add_custom_target(manual_page ALL DEPENDS ${CMAKE_BINARY_DIR}/selfdoc-manual.html
                                            ${CMAKE_BINARY_DIR}/selfdoc-readme.html)
  add_dependencies(manual_page deliverables)
  install(FILES ${CMAKE_BINARY_DIR}/selfdoc-manual.html ${CMAKE_BINARY_DIR}/selfdoc-readme.html
          DESTINATION ${CMAKE_INSTALL_DATADIR}/selfdoc)
endif()
