# Handles, thread ids, message queues, message targets, timers, events and workers.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Handle.cpp
)
