# Platform core: text, archive, option store, profile files, prompts,
# processes, modules and the single-instance socket.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TextCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Autostart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Prompter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptedPrompter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChildProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramDirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RuntimeFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RelayProtocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RelayClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstanceServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
)
target_link_libraries(platform PUBLIC Qt5::Gui Qt5::Network ${CMAKE_DL_LIBS})

# Widget implementations of the platform interfaces; the platform library itself
# never includes QtWidgets.
if(NOT TARGET platform_widgets)
  add_library(platform_widgets STATIC)
  target_include_directories(platform_widgets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(platform_widgets PUBLIC platform Qt5::Widgets)
endif()
target_sources(platform_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QtPrompter.cpp
)
