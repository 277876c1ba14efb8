# Drawing surfaces, regions, pens, fonts and hosted windows.

target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Colour.h
  ${CMAKE_CURRENT_LIST_DIR}/DrawingTools.h
  ${CMAKE_CURRENT_LIST_DIR}/DrawContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawContext.h
  ${CMAKE_CURRENT_LIST_DIR}/DrawingObjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawingObjects.h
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
