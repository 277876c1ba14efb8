led_add_test(platform_threads_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HandleTableTest.cpp
  LIBS platform)
