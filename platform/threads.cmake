# Handles, thread ids, message queues, message targets, timers, events and workers.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Handle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Timers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkerThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Reaper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueueDrainer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadsLog.cpp
)
