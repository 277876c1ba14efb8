led_add_test(platform_threads_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HandleTableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThreadMessagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EventTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageTargetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkerThreadTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QueueDrainerTest.cpp
  LIBS platform
  LABELS threads)
