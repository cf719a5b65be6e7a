# Device placement, block insertion, cable-end geometry, the assignment
# search and device link building. The module is linked and also loaded
# through the host, which then shares the one loaded copy.
kor_add_test(kor02_devices_tests
  SOURCES devices_commands_test.cpp devices_support.cpp cableend_geometry_test.cpp assign_search_test.cpp
          links_build_test.cpp
  LIBS Kor02 kor_test_host)
add_dependencies(kor02_devices_tests block_library)
