# The grid control: cells, model and operations, geometry, input, painting and text transfer
# in the core; the window, in-place editor, title tip and drop target in the widgets.
target_sources(corvane_controls PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CCellID.h
  ${CMAKE_CURRENT_LIST_DIR}/CCellRange.h
  ${CMAKE_CURRENT_LIST_DIR}/CGridCell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGridCellBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGridDefaultCell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GRIDCELLNOTIFY.h
  ${CMAKE_CURRENT_LIST_DIR}/GridCore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridDefs.h
  ${CMAKE_CURRENT_LIST_DIR}/GridEditor.h
  ${CMAKE_CURRENT_LIST_DIR}/GridInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridTextFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridTextTransfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridViewport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/SystemColours.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextFormatFlags.h
  ${CMAKE_CURRENT_LIST_DIR}/VirtualKeys.h
  ${CMAKE_CURRENT_LIST_DIR}/WindowStyles.h
)
target_sources(corvane_controls_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ui/CGridCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/CGridDropTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/CInPlaceEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/CTitleTip.cpp
)
target_include_directories(corvane_controls_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR}/ui)
target_link_libraries(corvane_controls_ui PUBLIC corvane_model_ui)
