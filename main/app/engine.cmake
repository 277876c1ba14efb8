# The play engine of Corvane: one worker thread per window of every page, each playing
# its window's items through the playback library.
add_library(corvane_engine STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BaseThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemAttribute.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemResources.cpp
)
target_include_directories(corvane_engine PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(corvane_engine PUBLIC corvane_model quillet corvane_bitmaps platform Qt5::Core Qt5::Gui)
