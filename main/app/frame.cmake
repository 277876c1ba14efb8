# The main frame of Corvane: its logic (a core library without widgets: timers, status texts,
# time-of-day actions, relay of outside senders, file commands, backup and restore) and its
# window (menu, bars, tray icon, hot keys, dialogs).
add_library(corvane_frame STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CInputPasswordDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigBackup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FramePlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameTestPatterns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PowerCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramFileCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramHolderView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RelayGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeOfDayActions.cpp
)
target_include_directories(corvane_frame PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(corvane_frame PUBLIC corvane_startup corvane_sendlib corvane_model corvane_ledtests platform Qt5::Core)

find_package(X11 REQUIRED)
add_library(corvane_frame_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CMainFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMainFrameFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMessageDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMyStatusBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMyToolBar.h
  ${CMAKE_CURRENT_LIST_DIR}/CToolFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminationSignal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/X11Desktop.cpp
)
target_include_directories(corvane_frame_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(corvane_frame_ui PUBLIC corvane_frame corvane_view_ui Qt5::Widgets PRIVATE X11::X11 X11::Xtst)

target_link_libraries(corvane PRIVATE corvane_frame_ui)
