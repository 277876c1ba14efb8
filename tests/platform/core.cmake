led_add_test(platform_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TextCodecTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArchiveTest.cpp
  LIBS platform)
