# What the page hands the shell that reaches the file system: the bulk request body, the path
# operations and the real-path resolution.
foreach(target fuzz_bulk_request fuzz_path_ops fuzz_real_path)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp)
  target_link_libraries(${target} PRIVATE vantor_shell_core)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()
