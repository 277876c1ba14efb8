# Start-up of Corvane: the application object (a core library the tests link) and the
# executable.
add_library(corvane_startup STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TaviscoApp.cpp
)
target_include_directories(corvane_startup PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(corvane_startup PUBLIC corvane_model platform Qt5::Core)

add_executable(corvane
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
)
target_link_libraries(corvane PRIVATE corvane_startup platform_widgets Qt5::Widgets)
# The program exports its classes (the trackers) as a library would.
set_target_properties(corvane PROPERTIES ENABLE_EXPORTS ON)
# The program needs its sending library and its language files beside it.
foreach(dependency hextrane corvane_resources)
  if(TARGET ${dependency})
    add_dependencies(corvane ${dependency})
  endif()
endforeach()
