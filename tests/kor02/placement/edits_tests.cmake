# Automatic insertion, cable merge and the cable editing commands, run on
# small drawings with the block library.
kor_add_test(kor02_edits_tests
  SOURCES devices_support.cpp edits_support.cpp edits_merge_test.cpp edits_cableedit_test.cpp
          edits_autoinsert_test.cpp
  LIBS Kor02 kor_test_host)
add_dependencies(kor02_edits_tests block_library)
