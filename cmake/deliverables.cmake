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
add_custom_target(deliverables ALL DEPENDS ${CMAKE_BINARY_DIR}/catalog ${CMAKE_BINARY_DIR}/manual
                                           ${CMAKE_BINARY_DIR}/CATALOG.EXE ${CMAKE_BINARY_DIR}/MANUAL.EXE)

include(GNUInstallDirs)
install(TARGETS selfdoc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# selfdoc goes in stripped whichever way it is installed; the documents are stripped already.
if(CMAKE_STRIP AND NOT SELFDOC_SANITIZE)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/selfdoc\")")
endif()
install(PROGRAMS ${CMAKE_BINARY_DIR}/catalog DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME selfdoc-catalog)
install(PROGRAMS ${CMAKE_BINARY_DIR}/manual DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME selfdoc-manual)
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
  add_custom_target(manual_page ALL DEPENDS ${CMAKE_BINARY_DIR}/selfdoc-manual.html)
  add_dependencies(manual_page deliverables)
  install(FILES ${CMAKE_BINARY_DIR}/selfdoc-manual.html DESTINATION ${CMAKE_INSTALL_DATADIR}/selfdoc)
endif()
