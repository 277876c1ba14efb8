# The folder of the QtWidgets headers, which core targets must not include
# (led_check_core_without_widgets below).
foreach(dir IN LISTS Qt5Widgets_INCLUDE_DIRS)
  if(dir MATCHES "/QtWidgets$")
    set(LED_QTWIDGETS_INCLUDE_DIR ${dir})
  endif()
endforeach()
if(NOT LED_QTWIDGETS_INCLUDE_DIR)
  message(FATAL_ERROR "The QtWidgets include folder was not found")
endif()

# Tests of concurrent code carry the label "threads". The test command runs every test under the
# thread sanitizer; target led_threads_tests builds only these, for a quick run there by hand
# (ctest --preset tsan -L threads).
add_custom_target(led_threads_tests)

# The parts every test executable of a kind shares, compiled once per build instead of once per
# executable: the Qt test main in its three kinds (led_test_main_core, _gui, _widgets) and, in
# the sanitizer presets, the built-in suppressions (led_sanitizer_defaults).
function(_led_add_test_parts)
  if(TARGET led_test_main_core)
    return()
  endif()
  foreach(kind CORE GUI WIDGETS)
    string(TOLOWER ${kind} lower)
    set(target led_test_main_${lower})
    add_library(${target} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
    target_compile_definitions(${target} PRIVATE LED_QT_MAIN_${kind})
    target_link_libraries(${target} PUBLIC GTest::gtest)
  endforeach()
  target_link_libraries(led_test_main_core PUBLIC Qt5::Core)
  # FontFaceTable.h, the font tables the GUI kinds prepare before the first test.
  target_link_libraries(led_test_main_gui PUBLIC Qt5::Gui PRIVATE platform)
  target_link_libraries(led_test_main_widgets PUBLIC Qt5::Widgets PRIVATE platform)
  if(LED_SANITIZE_ADDRESS OR LED_SANITIZE_THREAD)
    add_library(led_sanitizer_defaults OBJECT ${LED_SANITIZER_DEFAULTS})
    set_target_properties(led_sanitizer_defaults PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

# led_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [QT_MAIN CORE|GUI|WIDGETS] [GROUP <executable>])
# One GoogleTest executable, discovered by CTest. Test executables live in
# build/tests so the program folder holds only the deliverables.
# QT_MAIN gives the executable the shared main of tests/support/QtTestMain.cpp, which
# makes a QCoreApplication (CORE), QGuiApplication (GUI) or QApplication (WIDGETS) on
# the offscreen platform before the first test. Without it GoogleTest's own main runs,
# unless the test brings a main of its own. Every test can include the header-only
# helpers of tests/support (GoldenBytes.h).
# GROUP links the tests of several calls into one executable of that name, for small tests
# that link the same libraries: each executable is one more link and one more discovery
# run per build. <name> is then an object library of the call's sources (its include
# folders, definitions and dependencies are set on it as on an executable). The calls of a
# group have the same QT_MAIN and LABELS and bring no main of their own. CTest runs each
# test alone (Suite.Test) either way, unless LED_TEST_PER_EXECUTABLE is on (the sanitizer
# presets): then one CTest test, named after the executable, runs all of its tests.
function(led_add_test name)
  cmake_parse_arguments(ARG "" "QT_MAIN;GROUP" "SOURCES;LIBS;LABELS" ${ARGN})
  _led_add_test_parts()
  if(ARG_QT_MAIN AND NOT ARG_QT_MAIN MATCHES "^(CORE|GUI|WIDGETS)$")
    message(FATAL_ERROR "led_add_test(${name}): QT_MAIN is CORE, GUI or WIDGETS, not ${ARG_QT_MAIN}")
  endif()
  if(ARG_GROUP)
    add_library(${name} OBJECT ${ARG_SOURCES})
    set_property(TARGET ${name} PROPERTY LED_TEST_OBJECTS ON)
    _led_test_executable(${ARG_GROUP} "${ARG_QT_MAIN}" "${ARG_LABELS}")
    target_link_libraries(${ARG_GROUP} PRIVATE ${name})
  else()
    add_executable(${name} ${ARG_SOURCES})
    _led_test_executable(${name} "${ARG_QT_MAIN}" "${ARG_LABELS}")
  endif()
  if(ARG_QT_MAIN)
    # Kept for sources that ask which application the main makes.
    target_compile_definitions(${name} PRIVATE LED_QT_MAIN_${ARG_QT_MAIN})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    LED_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    LED_PROGRAM_DIR="${LED_PROGRAM_DIR}"
    LED_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# The executable of led_add_test: its main, the sanitizers' suppressions, its folder and its
# discovery by CTest. Made once per group; a later call of the group must match it.
function(_led_test_executable executable qt_main labels)
  if(TARGET ${executable})
    get_target_property(kind ${executable} LED_TEST_KIND)
    if(kind)
      if(NOT kind STREQUAL "${qt_main}|${labels}")
        message(FATAL_ERROR "led_add_test: the tests of ${executable} need one QT_MAIN and one set of LABELS")
      endif()
      return()
    endif()
  else()
    # A group's executable: its tests come from the object libraries of its calls.
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${executable}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// The tests of this executable come from the object libraries of led_add_test.\n")
    endif()
    add_executable(${executable} ${source})
  endif()
  # "|" marks an executable of led_add_test even without QT_MAIN and LABELS.
  set_property(TARGET ${executable} PROPERTY LED_TEST_KIND "${qt_main}|${labels}")
  if(LED_SANITIZE_ADDRESS OR LED_SANITIZE_THREAD)
    target_link_libraries(${executable} PRIVATE led_sanitizer_defaults)
  endif()
  if(qt_main)
    string(TOLOWER ${qt_main} kind)
    target_link_libraries(${executable} PRIVATE led_test_main_${kind})
  else()
    target_link_libraries(${executable} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${executable} PRIVATE GTest::gtest Threads::Threads)
  set_target_properties(${executable} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if("threads" IN_LIST labels)
    add_dependencies(led_threads_tests ${executable})
  endif()
  if(LED_TEST_PER_EXECUTABLE)
    # One CTest test runs the whole executable: under a sanitizer a process's start costs
    # about a second, paid once per executable instead of once per test.
    add_test(NAME ${executable} COMMAND ${executable})
    # A whole executable may take minutes on two cores under a sanitizer.
    set_tests_properties(${executable} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${labels}"
                                                  TIMEOUT 1800)
  else()
    gtest_discover_tests(${executable}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${labels}")
  endif()
endfunction()

# led_add_benchmark(<name> [MAIN CORE|GUI|WIDGETS|OWN] SOURCES ... LIBS ...)
# Google Benchmark executables, called from bench/<folder>/ (built when LED_BENCH is on),
# never run as tests. They get the shared main (bench/BenchmarkMain.cpp), which makes a Qt
# application of the kind given (CORE by default) and exits with 1 when a case failed or
# broke its bound; OWN: the program has a main of its own, which ends through
# runBenchmarks() (bench/BenchmarkRunner.h).
function(led_add_benchmark name)
  cmake_parse_arguments(ARG "" "MAIN" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN CORE)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(NOT ARG_MAIN STREQUAL "OWN")
    string(TOLOWER ${ARG_MAIN} kind)
    target_link_libraries(${name} PRIVATE led_bench_main_${kind})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} led_bench_support Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

# led_add_fuzzer(<name> SOURCES ... LIBS ...)
# libFuzzer targets, only in the fuzz preset (clang); called from fuzz/<folder>/. The
# libraries they link are instrumented too (cmake/Sanitizers.cmake).
function(led_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  add_dependencies(led_fuzzers ${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
endfunction()

# led_check_core_without_widgets()
# Called once, at the end of the top-level CMakeLists.txt. Adds the build step
# led_core_without_widgets (part of every build), which fails when a core target includes
# a QtWidgets header. The rule:
#   - every library target is a core target, except those whose name ends in _ui or
#     _widgets (the widget side of a folder), ravendo, the lamp-type plug-in, a
#     deliverable whose exports open dialogs, and the Qt test and benchmark mains
#     (led_test_main_*, led_bench_main_*), one source that makes the application of each kind;
#   - executables are not checked, nor the object libraries that led_add_test makes of a
#     group's tests;
#   - each source a core target lists is scanned, and beside each .cpp its own .h.
# cmake/CheckNoWidgets.cmake does the scan and says which header counts as QtWidgets.
function(led_check_core_without_widgets)
  set(pending ${PROJECT_SOURCE_DIR})
  set(lines)
  set(files)
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(test_objects ${target} LED_TEST_OBJECTS)
      if(NOT type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$" OR test_objects
         OR target MATCHES "_(ui|widgets)$" OR target STREQUAL "ravendo" OR target MATCHES "^led_(test|bench)_main_")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|h|hpp)$")
          continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
        string(REGEX REPLACE "\\.(c|cc|cpp)$" ".h" header ${path})
        foreach(file IN ITEMS ${path} ${header})
          if(EXISTS ${file} AND NOT "${target}|${file}" IN_LIST lines)
            list(APPEND lines "${target}|${file}")
            list(APPEND files ${file})
          endif()
        endforeach()
      endforeach()
    endforeach()
  endwhile()

  list(JOIN lines "\n" text)
  set(list_file ${CMAKE_BINARY_DIR}/core-sources.txt)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${text}\n" @ONLY)
  set(stamp ${CMAKE_BINARY_DIR}/core-without-widgets.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DWIDGETS_DIR=${LED_QTWIDGETS_INCLUDE_DIR} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckNoWidgets.cmake
    DEPENDS ${list_file} ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckNoWidgets.cmake
    COMMENT "Checking that core targets include no QtWidgets header"
    VERBATIM)
  add_custom_target(led_core_without_widgets ALL DEPENDS ${stamp})
endfunction()

# led_check_library_boundary()
# Called once, at the end of the top-level CMakeLists.txt. Adds the build step
# led_library_boundary (part of every build), which fails when libquillet.so exports a name
# of the project that playback/include does not mark with QUILLET_EXPORT, or when the main
# program defines a symbol of libcommon.so itself or could take one from another of its
# libraries (cmake/CheckLibraryBoundary.cmake); and the test
# library_boundary_one_playback_library_per_test, which fails when an executable that links the
# playback library's objects (LED_PLAYBACK_INTERNALS) loads libquillet.so as well.
function(led_check_library_boundary)
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/playback/include/*.h)
  set(stamp ${CMAKE_BINARY_DIR}/library-boundary.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJDUMP=${CMAKE_OBJDUMP}
            -DLIBRARY=$<TARGET_FILE:quillet> "-DHEADERS=${headers}"
            -DPROGRAM=$<TARGET_FILE:corvane> -DCOMMON=$<TARGET_FILE:common>
            "-DOTHERS=$<TARGET_FILE:quillet>$<SEMICOLON>$<TARGET_FILE:platform>"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLibraryBoundary.cmake
    DEPENDS quillet corvane common platform ${headers} ${PROJECT_SOURCE_DIR}/cmake/CheckLibraryBoundary.cmake
    COMMENT "Checking what libquillet.so exports and where the main program takes libcommon.so's symbols"
    VERBATIM)
  add_custom_target(led_library_boundary ALL DEPENDS ${stamp})

  # The executables that link the playback library's objects in its place do not load it too.
  led_project_targets(targets)
  set(internals)
  foreach(target IN LISTS targets)
    get_target_property(internal ${target} LED_PLAYBACK_INTERNALS)
    if(internal)
      list(APPEND internals $<TARGET_FILE:${target}>)
    endif()
  endforeach()
  list(JOIN internals "$<SEMICOLON>" internals)
  add_test(NAME library_boundary_one_playback_library_per_test
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOBJDUMP=${CMAKE_OBJDUMP} "-DINTERNALS=${internals}"
            -DSHARED=$<TARGET_FILE_NAME:quillet> -P ${PROJECT_SOURCE_DIR}/cmake/CheckLibraryBoundary.cmake)
endfunction()

# led_compile_tests_unoptimised()
# Called once, at the end of the top-level CMakeLists.txt. In the sanitizer presets the tree is
# built at -O1, which keeps the tests quick under the sanitizers; the test code itself (every
# target compiled against GoogleTest: the test executables, their object libraries and test
# kits) is built at -O0: its long test bodies take twice the compile time at -O1, and the tests
# spend their time in the code under test, not in their own.
function(led_compile_tests_unoptimised)
  if(NOT LED_SANITIZE_ADDRESS AND NOT LED_SANITIZE_THREAD)
    return()
  endif()
  led_project_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    _led_link_closure(${target} linked pthread)
    if("GTest::gtest" IN_LIST linked OR "GTest::gtest_main" IN_LIST linked)
      target_compile_options(${target} PRIVATE -O0)
    endif()
  endforeach()
endfunction()

# led_project_targets(<out>)
# Every target the tree's folders define, folder by folder from the top, for the functions
# that set something on all of them once every folder is read.
function(led_project_targets out)
  set(all)
  set(pending ${PROJECT_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
