# Helpers for the C++ tests.

# vantor_add_gtest(NAME SOURCES ... LIBS ... [NETNS])
# Builds one GoogleTest program and registers each of its tests with CTest by name. With NETNS the
# program's own main enters a network namespace that has only loopback up before any test runs, so
# no datagram leaves this machine.
function(vantor_add_gtest name)
  cmake_parse_arguments(ARG "NETNS" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_NETNS)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/cpp/support/netns_main.cpp)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
