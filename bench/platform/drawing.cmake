led_add_benchmark(platform_drawing_bench GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DrawingBench.cpp
  LIBS platform)
