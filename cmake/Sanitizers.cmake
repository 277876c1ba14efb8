if(LED_SANITIZE_ADDRESS AND LED_SANITIZE_THREAD)
  message(FATAL_ERROR "address and thread sanitizers cannot be combined")
endif()

# GCC's "undefined" leaves out float-to-integer conversions out of range; they are named.
if(LED_SANITIZE_ADDRESS)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# The fuzz preset builds every library a fuzz target links with coverage and the
# sanitizers (the archive reader, the text codec and the readers themselves), not only
# the targets' own files; led_add_fuzzer adds libFuzzer's main to the targets.
if(LED_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(LED_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Suppressions for the libraries the project does not build, compiled into the
# test executables (led_add_test) and named by the test presets.
if(LED_SANITIZE_ADDRESS OR LED_SANITIZE_THREAD)
  # A changed suppression file configures the build again, so the built-in copy follows it.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/lsan.supp ${CMAKE_CURRENT_LIST_DIR}/tsan.supp)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/lsan.supp LED_LSAN_SUPPRESSIONS)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/tsan.supp LED_TSAN_SUPPRESSIONS)
  set(LED_SANITIZER_DEFAULTS ${CMAKE_BINARY_DIR}/SanitizerDefaults.cpp)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp.in ${LED_SANITIZER_DEFAULTS} @ONLY)
endif()
