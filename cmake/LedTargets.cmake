# Tests of concurrent code carry the label "threads"; CI also runs them under
# the thread sanitizer, building only them (target led_threads_tests).
add_custom_target(led_threads_tests)

# led_add_test(<name> SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable, discovered by CTest. Test executables live in
# build/tests so the program folder holds only the deliverables.
function(led_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(LED_SANITIZE_ADDRESS OR LED_SANITIZE_THREAD)
    target_sources(${name} PRIVATE ${LED_SANITIZER_DEFAULTS})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    LED_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    LED_PROGRAM_DIR="${LED_PROGRAM_DIR}"
    LED_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if("threads" IN_LIST ARG_LABELS)
    add_dependencies(led_threads_tests ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}")
endfunction()

# led_add_benchmark(<name> [GUI] SOURCES ... LIBS ...)
# Google Benchmark executables; built with the tree, never run as tests. GUI gives
# them a main that makes a Qt GUI application first.
function(led_add_benchmark name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  if(NOT LED_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/GuiBenchmarkMain.cpp)
    target_link_libraries(${name} PRIVATE Qt5::Gui)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

# led_add_fuzzer(<name> SOURCES ... LIBS ...)
# libFuzzer targets, only in the fuzz preset (clang); called from fuzz/<folder>/. The
# libraries they link are instrumented too (cmake/Sanitizers.cmake).
function(led_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT LED_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  add_dependencies(led_fuzzers ${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
endfunction()

# Sub-folder lists: add every listed sub-folder that has a CMakeLists.txt.
function(led_add_existing_subdirectories)
  foreach(folder IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()
