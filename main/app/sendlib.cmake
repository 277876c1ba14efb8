# The binding of the sending-card library (Hextrane): loaded from the program folder,
# its thirty functions bound by name.
add_library(corvane_sendlib STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SendingLibrary.cpp
)
target_include_directories(corvane_sendlib PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(corvane_sendlib PUBLIC platform Qt5::Core)
