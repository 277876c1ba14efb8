led_add_test(platform_drawing_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DrawingTestMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SurfaceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawContextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FontTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostedWindowTest.cpp
  LIBS platform)

led_add_test(platform_hostwidget_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HostWidgetTest.cpp
  LIBS platform_widgets)
