# Warnings are errors where they guard the tree: the default preset, which the test
# command and CI build, and the sanitizer and fuzz presets. A build for speed (the
# release preset) reports them and goes on, since the optimiser's own false alarms
# differ from one compiler version to the next.
option(LED_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ON)
add_compile_options(-Wall -Wextra -Wpedantic)
if(LED_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()
add_compile_options(-Wno-missing-field-initializers)
# Qt's logging macros with a category and no further argument are what clang's pedantic
# warnings call a GNU extension.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wno-gnu-zero-variadic-macro-arguments)
endif()
