# The texts people bring (man pages, line ends, scripts, emoji, Latin-1) through play, pack,
# check and view under tmux; skipped (77) without tmux.
add_test(NAME texts/real_texts
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/real_texts_test.py $<TARGET_FILE:selfdoc> ${CMAKE_SOURCE_DIR})
set_tests_properties(texts/real_texts PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240 LABELS terminal)

# Tildes in texts people bring, as it is or as markup, through play, text, pack, check and
# view under tmux; skipped (77) without tmux.
add_test(NAME texts/tildes
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/tildes_test.py $<TARGET_FILE:selfdoc> ${CMAKE_SOURCE_DIR})
set_tests_properties(texts/tildes PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240 LABELS terminal)

# selfdoc text of random lines of markup against the rows play shows.
add_test(NAME texts/screen_text
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/screen_text_test.py $<TARGET_FILE:selfdoc>)

# Long lines folded: every byte of a 5,000-byte line and of a 50 KB one-line file on a screen.
add_test(NAME texts/long_lines
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/long_lines_test.py $<TARGET_FILE:selfdoc>)
