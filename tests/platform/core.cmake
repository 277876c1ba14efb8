led_add_test(platform_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TextCodecTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArchiveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionStoreTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileFileTest.cpp
  LIBS platform)
