# Drawing surfaces, regions, pens, fonts and hosted windows.

target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Colour.h
  ${CMAKE_CURRENT_LIST_DIR}/DrawingTools.h
  ${CMAKE_CURRENT_LIST_DIR}/DrawContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawContext.h
  ${CMAKE_CURRENT_LIST_DIR}/DrawingObjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawingObjects.h
  ${CMAKE_CURRENT_LIST_DIR}/FrameMailbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameMailbox.h
  ${CMAKE_CURRENT_LIST_DIR}/HostedWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostedWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/HostedWindowRecord.h
  ${CMAKE_CURRENT_LIST_DIR}/PresentedFrame.h
  ${CMAKE_CURRENT_LIST_DIR}/WindowHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowHost.h
  ${CMAKE_CURRENT_LIST_DIR}/Font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Font.h
  ${CMAKE_CURRENT_LIST_DIR}/FontFaceTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontFaceTable.h
  ${CMAKE_CURRENT_LIST_DIR}/LogFont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogFont.h
  ${CMAKE_CURRENT_LIST_DIR}/Region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Region.h
  ${CMAKE_CURRENT_LIST_DIR}/Surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Surface.h
)
target_link_libraries(platform PUBLIC Qt5::Gui)

# The on-screen host of hosted windows; widget code stays out of `platform`.
if(NOT TARGET platform_widgets)
  add_library(platform_widgets STATIC)
  target_include_directories(platform_widgets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(platform_widgets PUBLIC platform Qt5::Widgets)
endif()
target_sources(platform_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HostWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostWidget.h
)
