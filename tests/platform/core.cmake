# Helper program and library that the process, module and instance tests start
# and load; both land beside the test executable, its program folder.
add_executable(platform_core_helper ${CMAKE_CURRENT_LIST_DIR}/CoreTestHelper.cpp)
target_link_libraries(platform_core_helper PRIVATE platform)
set_target_properties(platform_core_helper PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

add_library(platform_core_testmodule SHARED ${CMAKE_CURRENT_LIST_DIR}/TestModule.cpp)
set_target_properties(platform_core_testmodule PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

led_add_test(platform_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TextCodecTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArchiveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AtomicFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionStoreTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PrompterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChildProcessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharedModuleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstanceTest.cpp
  LIBS platform led_test_support)
add_dependencies(platform_core_tests platform_core_helper platform_core_testmodule)
target_compile_definitions(platform_core_tests PRIVATE
  CORE_HELPER="$<TARGET_FILE:platform_core_helper>"
  CORE_TEST_MODULE="$<TARGET_FILE_NAME:platform_core_testmodule>")

led_add_test(platform_widgets_core_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QtPrompterTest.cpp
  LIBS platform_widgets)
