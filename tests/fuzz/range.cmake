# The file server's Range rules, and whole requests as a client could send them.
add_executable(fuzz_range ${CMAKE_CURRENT_LIST_DIR}/fuzz_range.cpp)
target_link_libraries(fuzz_range PRIVATE vantor_http_rules)
target_link_options(fuzz_range PRIVATE -fsanitize=fuzzer)

add_executable(fuzz_file_request ${CMAKE_CURRENT_LIST_DIR}/fuzz_file_request.cpp)
target_link_libraries(fuzz_file_request PRIVATE vantor_http_rules)
target_link_options(fuzz_file_request PRIVATE -fsanitize=fuzzer)
