# The program view, the play commands, the LED output window and its trackers: the view's
# logic in a core library without widgets, the output window in the ui part.
add_library(corvane_view STATIC
  ${CMAKE_CURRENT_LIST_DIR}/OutputPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResizeRect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaviscoView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeText.cpp
)
target_include_directories(corvane_view PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(corvane_view PUBLIC corvane_engine corvane_frame corvane_model quillet platform Qt5::Core Qt5::Gui)

add_library(corvane_view_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ChildWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlTracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayTestDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramTreeWidget.cpp
)
target_include_directories(corvane_view_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(corvane_view_ui PUBLIC corvane_view platform_widgets Qt5::Widgets)
