led_add_benchmark(platform_threads_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MessageRoundTripBench.cpp
  LIBS platform)
