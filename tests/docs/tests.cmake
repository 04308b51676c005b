# The shipped documents and the man page, checked against the rules the viewer reads them by;
# the markup is read by the reading that check and info use, printed by markup_token_dump.
add_executable(markup_token_dump ${CMAKE_CURRENT_LIST_DIR}/markup_token_dump.cc)
target_link_libraries(markup_token_dump PRIVATE selfdoc_authoring)
add_test(NAME documents COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/check_documents.py $<TARGET_FILE:markup_token_dump> ${CMAKE_SOURCE_DIR}/docs)
add_test(NAME documents_checker COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/check_documents.py $<TARGET_FILE:markup_token_dump> --self-test)
