# Helpers that keep every folder's CMakeLists.txt to a few lines.

# kor_add_layer(NAME [DEPS ...] [PUBLIC_LIBS ...])
# One host layer: every .cpp of the calling folder as a static library of
# position-independent code. The layers are linked whole into the shared
# library korhost; unit tests link the layer they test directly.
function(kor_add_layer name)
  cmake_parse_arguments(L "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS} ${L_PUBLIC_LIBS})
  set_property(GLOBAL APPEND PROPERTY KOR_HOST_LAYERS ${name})
  set_property(GLOBAL APPEND PROPERTY KOR_HOST_LIBS ${L_PUBLIC_LIBS})
endfunction()

# kor_add_test(NAME SOURCES ... [LIBS ...])
# A GoogleTest executable registered with CTest, test by test.
function(kor_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KOR_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures/dxf"
    KOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
