# Precompiled headers: the standard, Qt and GoogleTest headers that nearly every file of the
# tree includes are parsed once per build instead of once per file.
#
# A few holder targets (led_pch_*) each precompile one set; every other target reuses the set
# its links allow (led_use_precompiled_headers, called once at the end of the top-level
# CMakeLists.txt):
#   core     Qt Core and the standard library      targets that link Qt5::Core
#   gui      core + Qt Gui                         targets that link Qt5::Gui
#   widgets  gui + Qt Widgets                      executables, tests and *_ui / *_widgets
#                                                  targets (and ravendo) that link Qt5::Widgets
# and the same three with GoogleTest for targets that link GTest::gtest, each made when a target
# needs it (and again for targets compiled with -pthread, see _led_link_closure). A core target never
# gets the widgets set, so a QtWidgets class it names without including its header still fails
# to compile (the check of led_check_core_without_widgets reads the includes themselves).
#
# GCC only: clang refuses a precompiled header built with other -D options, and the fuzz preset
# builds few files. The release preset turns them off, so one build of the programs still proves
# that every file includes what it uses.
option(LED_PRECOMPILED_HEADERS "Precompile the standard, Qt and GoogleTest headers most files include" ON)

# Kept small on purpose: GCC's precompiled headers are large (70 MB for these few), every file
# that uses one maps all of it in, and a larger set measured slower than none for files whose
# time goes into code generation (most test files). These are the headers nearly every file
# parses anyway.
set(LED_PCH_STD <algorithm> <functional> <memory> <vector>)
set(LED_PCH_CORE <QByteArray> <QObject> <QString> <QVector>)
set(LED_PCH_GUI <QImage>)
set(LED_PCH_WIDGETS <QWidget>)
set(LED_PCH_TEST <gtest/gtest.h>)

# led_pch_<level>[_test]: an object library of one empty file whose only product is the
# precompiled header the others reuse. It links what its users link, so it is compiled with
# the same Qt and GoogleTest definitions.
function(_led_add_pch_holder level test pthread)
  set(name led_pch_${level})
  set(headers ${LED_PCH_STD} ${LED_PCH_CORE})
  if(level STREQUAL "gui" OR level STREQUAL "widgets")
    list(APPEND headers ${LED_PCH_GUI})
  endif()
  if(level STREQUAL "widgets")
    list(APPEND headers ${LED_PCH_WIDGETS})
  endif()
  set(qt_core Qt5::Core)
  set(qt_gui Qt5::Gui)
  set(qt_widgets Qt5::Widgets)
  set(libs ${qt_${level}})
  set(options)
  if(test)
    set(name ${name}_test)
    list(APPEND headers ${LED_PCH_TEST})
    list(APPEND libs GTest::gtest)
    # As the test code it serves (led_compile_tests_unoptimised).
    if(LED_SANITIZE_ADDRESS OR LED_SANITIZE_THREAD)
      list(APPEND options -O0)
    endif()
  endif()
  if(pthread)
    set(name ${name}_pthread)
  endif()
  if(TARGET ${name})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Holds the precompiled header that other targets reuse.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${libs})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_precompile_headers(${name} PRIVATE ${headers})
  if(pthread)
    list(APPEND options -pthread)
  endif()
  if(options)
    target_compile_options(${name} PRIVATE ${options})
  endif()
endfunction()

# The targets whose usage requirements <target>'s files are compiled with: what it links
# itself, and what those pass on through their interfaces (not what they only link). Also
# whether those files get -pthread (GStreamer's and GLib's pkg-config flags bring it): it
# defines _REENTRANT, which the C library's headers test, so they need a holder of their own.
function(_led_link_closure target out pthread_out)
  set(seen)
  set(pthread OFF)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if("-pthread" IN_LIST options)
    set(pthread ON)
  endif()
  get_target_property(pending ${target} LINK_LIBRARIES)
  if(NOT pending)
    set(pending)
  endif()
  while(pending)
    list(POP_FRONT pending current)
    if(current MATCHES "\\$<" OR current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(options ${current} INTERFACE_COMPILE_OPTIONS)
    if("-pthread" IN_LIST options)
      set(pthread ON)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND pending ${interface})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
  set(${pthread_out} ${pthread} PARENT_SCOPE)
endfunction()

function(led_use_precompiled_headers)
  if(NOT LED_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()

  led_project_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR target MATCHES "^led_pch_")
      continue()
    endif()
    # Libraries built with hidden symbols are compiled unlike the holders; they stay as they are.
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    get_target_property(sources ${target} SOURCES)
    if(visibility OR NOT sources MATCHES "\\.(cpp|cc)(;|$)")
      continue()
    endif()
    _led_link_closure(${target} linked pthread)
    get_target_property(test_objects ${target} LED_TEST_OBJECTS)
    if("Qt5::Widgets" IN_LIST linked
       AND (type STREQUAL "EXECUTABLE" OR test_objects OR target MATCHES "_(ui|widgets)$" OR target STREQUAL "ravendo"))
      set(level widgets)
    elseif("Qt5::Gui" IN_LIST linked OR "Qt5::Widgets" IN_LIST linked)
      set(level gui)
    elseif("Qt5::Core" IN_LIST linked)
      set(level core)
    else()
      continue()
    endif()
    set(test OFF)
    set(holder led_pch_${level})
    if("GTest::gtest" IN_LIST linked OR "GTest::gtest_main" IN_LIST linked)
      set(test ON)
      string(APPEND holder _test)
    endif()
    if(pthread)
      string(APPEND holder _pthread)
    endif()
    _led_add_pch_holder(${level} ${test} ${pthread})
    target_precompile_headers(${target} REUSE_FROM ${holder})
    # A header that cannot be used (other options than its holder's) is parsed as text,
    # which is correct but slow; the warning says so.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch -Wno-error=invalid-pch>)
  endforeach()
endfunction()
