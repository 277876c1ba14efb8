# The grid: painting one screen of a 1,000,000-cell grid against a 10,000-cell one, and sorting
# 100,000 rows by a text column against a plain stable sort of the same strings.
led_add_benchmark(controls_grid_bench MAIN WIDGETS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridBench.cpp
  LIBS corvane_controls_ui led_bench_pixels)
