# The grid's model, operations, geometry and input without a window.
led_add_test(controls_grid_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GridTestMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridCellTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridShapeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridSelectionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridTextTransferTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridViewportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridInputTest.cpp
  LIBS corvane_controls)

# The grid's window offscreen: painting, mouse, keys, in-place editor, title tip, clipboard,
# and the table editor's sequence of calls.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
led_add_test(controls_grid_ui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GridTestMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridWidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableEditSequenceTest.cpp
  LIBS corvane_controls_ui Qt5::Test)
target_compile_definitions(controls_grid_ui_tests PRIVATE GRID_TESTS_WITH_WIDGETS)
