# Platform core: text, archive, option store, profile files, prompts,
# processes, modules and the single-instance socket.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TextCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.cpp
)
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OptionStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Autostart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileFile.cpp
)
