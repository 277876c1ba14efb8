# The custom controls: image button, colour-set combo box and the colour library file, colour
# swatch, font list, dock static, and the date picker with lunar dates. The lunar calendar is
# the playback library's.
target_sources(corvane_controls PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ButtonFace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalendarMonth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorLibraryFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorStrip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlIcons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontFamilyList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LunarCalendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LunarPictures.cpp
)
target_include_directories(corvane_controls PRIVATE ${PROJECT_SOURCE_DIR}/playback)
target_link_libraries(corvane_controls PUBLIC quillet)

target_sources(corvane_controls_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CBSColorComboBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CButtonST.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CCalendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CCalendarFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CCalendarShow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CColorButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDateCombo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDockStatic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFontComboBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CYearEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OwnerDrawDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpinButton.cpp
)
