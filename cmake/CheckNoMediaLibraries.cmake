# cmake -DLDD=<ldd> -DFILES=<file;file...> -DQT=<Qt library> -P CheckNoMediaLibraries.cmake
#
# Fails when one of FILES (a program and the libraries it loads at run time) loads, itself or
# through the libraries it needs, the media and bitmap library (libcommon.so), a GStreamer
# library (libgst*) or an xcb library that QT (the Qt library the program's windows need)
# does not load itself. Each such library is named with the file that loads it.
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
if(NOT LDD OR NOT FILES OR NOT QT)
  message(FATAL_ERROR "CheckNoMediaLibraries.cmake needs LDD, FILES and QT")
endif()

# The file names of the libraries `file` loads, in `out`; a file ldd cannot list is a fault.
function(_loaded_libraries file out)
  execute_process(COMMAND ${LDD} ${file} OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${LDD} ${file} failed: ${error}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([^ \t]+)")
      get_filename_component(name "${CMAKE_MATCH_1}" NAME)
      list(APPEND names "${name}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

_loaded_libraries(${QT} qt_needs)
set(faults)
foreach(file IN LISTS FILES)
  _loaded_libraries(${file} loaded)
  foreach(name IN LISTS loaded)
    if(name MATCHES "^libcommon\\.so" OR name MATCHES "^libgst"
       OR (name MATCHES "^libxcb" AND NOT name IN_LIST qt_needs))
      list(APPEND faults "${file} loads ${name}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "A media library is loaded where none may be:\n  ${text}")
endif()
