# cmake -DLIST=<file> -DWIDGETS_DIR=<QtWidgets include folder> [-DSTAMP=<file>] -P CheckNoWidgets.cmake
#
# Fails when a file of a core target includes a QtWidgets header. LIST holds one line per
# file: "<target>|<absolute path>". A header counts as QtWidgets when it is named in
# angle brackets, with or without the "QtWidgets/" prefix, and WIDGETS_DIR holds a file of
# that name (QWidget, QDialog, qwidget.h, ...), or when it is the module header <QtWidgets>.
if(NOT LIST OR NOT WIDGETS_DIR)
  message(FATAL_ERROR "CheckNoWidgets.cmake needs LIST and WIDGETS_DIR")
endif()

file(STRINGS ${LIST} entries)
set(faults)
foreach(entry IN LISTS entries)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} target)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${entry}" ${start} -1 path)
  if(NOT EXISTS "${path}")
    continue()
  endif()
  file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*$" "\\1" header "${line}")
    string(REGEX REPLACE "^QtWidgets/" "" name "${header}")
    if(header STREQUAL "QtWidgets" OR (NOT name STREQUAL "" AND NOT name MATCHES "/" AND EXISTS "${WIDGETS_DIR}/${name}"))
      list(APPEND faults "${target}: ${path} includes <${header}>")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Core targets include QtWidgets headers (widget code belongs in a ui/ folder and a *_ui target):\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
