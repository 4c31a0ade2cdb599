# Helpers shared by every folder of the build.

# Adds a folder when it has a CMakeLists.txt, so layers can arrive one at a time.
function(lumivex_optional_subdirectory dir)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
  endif()
endfunction()

# lumivex_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One test program per area; ctest runs each program as one test, with GoogleTest's own report.
function(lumivex_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  # A hang fails its own test in time instead of holding up the whole run.
  set_tests_properties(${name} PROPERTIES TIMEOUT 900
    ENVIRONMENT "LUMIVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR};LUMIVEX_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
