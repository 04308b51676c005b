# The shipped documents and the man page, checked against the rules the viewer reads them by.
add_test(NAME documents COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/check_documents.py ${CMAKE_SOURCE_DIR}/docs)
add_test(NAME documents_checker COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/check_documents.py --self-test)
