# Ways to make a whole build cheaper, for the builds that are made from scratch every time
# (the sanitizer builds of the test command).
#
# LED_UNITY_BUILD compiles the files of a target in batches, one compiler run a batch: the
# headers a batch shares are parsed and their templates instantiated once, and the compiler's
# start-up and memory set-up (which dominate small files) are paid once. A file-local name
# (an anonymous namespace, a static function) is then shared by the batch, so two files of one
# target cannot give one such name two meanings; the test command's builds check that.
option(LED_UNITY_BUILD "Compile each target's files in batches" OFF)
if(LED_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
  # A test fixture in an anonymous namespace is a base of the test class GoogleTest declares
  # outside it; GCC accepts that in the file it compiles but not in a file it includes.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# LED_FAST_LINKER links with LLVM's lld where the compiler can use it: links of the larger
# test executables with debug information take several times less.
option(LED_FAST_LINKER "Link with lld when it is installed" OFF)
if(LED_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld LED_HAS_LLD)
  if(LED_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# led_moc_only_where_needed turns moc off for the targets none of whose files declares a class
# moc reads (most test executables): each such target otherwise runs moc's scan and compiles an
# empty file with the target's precompiled header, two seconds or so of every build for each.
# It reads what moc itself reads: the target's files and the header of each (same folder, same
# name). A declaration missed here fails the link at once; one seen where moc would not see it
# only keeps moc running.
function(led_moc_only_where_needed)
  led_project_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(sources ${target} SOURCES)
    if(NOT automoc OR NOT sources)
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(needed OFF)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        continue() # objects of another target, whose own moc covers them
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      get_filename_component(folder ${path} DIRECTORY)
      get_filename_component(stem ${path} NAME_WLE)
      foreach(file IN ITEMS ${path} ${folder}/${stem}.h ${folder}/${stem}_p.h)
        if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
          file(STRINGS ${file} declarations REGEX "Q_(OBJECT|GADGET|NAMESPACE|PLUGIN_METADATA)" LIMIT_COUNT 1)
          if(declarations)
            set(needed ON)
            break()
          endif()
        endif()
      endforeach()
      if(needed)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()
