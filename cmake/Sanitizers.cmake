if(LED_SANITIZE_ADDRESS AND LED_SANITIZE_THREAD)
  message(FATAL_ERROR "address and thread sanitizers cannot be combined")
endif()

if(LED_SANITIZE_ADDRESS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(LED_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Suppressions for the libraries the project does not build, compiled into the
# test executables (led_add_test) and named by the test presets.
if(LED_SANITIZE_ADDRESS OR LED_SANITIZE_THREAD)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/lsan.supp LED_LSAN_SUPPRESSIONS)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/tsan.supp LED_TSAN_SUPPRESSIONS)
  set(LED_SANITIZER_DEFAULTS ${CMAKE_BINARY_DIR}/SanitizerDefaults.cpp)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp.in ${LED_SANITIZER_DEFAULTS} @ONLY)
endif()
