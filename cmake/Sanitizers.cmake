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
