led_add_benchmark(platform_core_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ArchiveStringBench.cpp
  LIBS platform)
