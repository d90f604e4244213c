# Helpers for the C++ tests.

# vantor_add_gtest(NAME SOURCES ... LIBS ... [NETNS])
# Builds one GoogleTest program and registers its tests with CTest. With NETNS every test runs in a
# network namespace of its own that has only loopback up, so no datagram leaves this machine.
function(vantor_add_gtest name)
  cmake_parse_arguments(ARG "NETNS" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(ARG_NETNS)
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/in-netns.sh $<TARGET_FILE:${name}>)
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
