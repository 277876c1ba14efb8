# cmake -DNM=<nm> -DOBJDUMP=<objdump> [-DLIBRARY=<.so> -DHEADERS=<h;h...>]
#       [-DPROGRAM=<executable> -DCOMMON=<.so> -DOTHERS=<.so;.so...>]
#       [-DINTERNALS=<executable;...> -DSHARED=<file name>] [-DSTAMP=<file>]
#       -P CheckLibraryBoundary.cmake
#
# LIBRARY: fails when the library exports a name of the project that HEADERS do not mark with
# QUILLET_EXPORT. A marked class exports its members (and its type information); a marked
# function or variable exports that name, qualified by the namespaces it is declared in. The
# symbols of the standard library, the compiler's run time and Qt's templates are not the
# project's and are passed over.
# PROGRAM: fails when the program defines a symbol of the COMMON library itself (its objects
# linked in), does not load the COMMON library, or when one of OTHERS (the libraries it loads
# besides) exports a symbol the COMMON library defines: the program must take those only from
# the COMMON library.
# INTERNALS: see below.
if(NOT NM OR NOT OBJDUMP)
  message(FATAL_ERROR "CheckLibraryBoundary.cmake needs NM and OBJDUMP")
endif()

# The defined symbols of `file` as "<type> <name>" lines in `out`; `args` are nm's options.
function(_boundary_symbols file args out)
  execute_process(COMMAND ${NM} ${args} --defined-only ${file}
    OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} ${file} failed: ${error}")
  endif()
  string(REPLACE ";" "\\;" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(symbols)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) (.+)$")
      list(APPEND symbols "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${out} "${symbols}" PARENT_SCOPE)
endfunction()

# The names the headers mark: "class:<qualified>" or "name:<qualified>".
function(_boundary_marked_names headers out)
  set(names)
  foreach(header IN LISTS headers)
    file(STRINGS ${header} lines)
    set(scope)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*namespace[ \t]+([A-Za-z_][A-Za-z_0-9:]*)[ \t]*{?[ \t]*$")
        list(APPEND scope ${CMAKE_MATCH_1})
      elseif(line MATCHES "^}[ \t]*//[ \t]*namespace")
        list(POP_BACK scope)
      elseif(line MATCHES "QUILLET_EXPORT" AND NOT line MATCHES "^[ \t]*(#|//)")
        string(REGEX REPLACE "^.*QUILLET_EXPORT[ \t]+" "" rest "${line}")
        list(JOIN scope "::" prefix)
        if(prefix)
          string(APPEND prefix "::")
        endif()
        if(line MATCHES "(class|struct)[ \t]+QUILLET_EXPORT[ \t]+([A-Za-z_][A-Za-z_0-9]*)")
          list(APPEND names "class:${prefix}${CMAKE_MATCH_2}")
        elseif(rest MATCHES "([A-Za-z_][A-Za-z_0-9]*)[ \t]*[([=;]")
          list(APPEND names "name:${prefix}${CMAKE_MATCH_1}")
        else()
          message(FATAL_ERROR "${header}: no name found after QUILLET_EXPORT in: ${line}")
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

set(faults)

if(LIBRARY)
  _boundary_marked_names("${HEADERS}" marked)
  _boundary_symbols(${LIBRARY} "-D;-C" exported)
  foreach(entry IN LISTS exported)
    string(SUBSTRING "${entry}" 2 -1 symbol)
    # The type information of a function type (clang's function sanitizer) is the compiler's.
    if(symbol MATCHES "^typeinfo (name )?for .*\\)$")
      continue()
    endif()
    # What the symbol belongs to: the name before its parameters, without the compiler's words.
    string(REGEX REPLACE "^((typeinfo name|typeinfo|vtable|VTT|construction vtable|guard variable) for |(non-virtual |virtual |covariant return )thunk to )+" "" name "${symbol}")
    string(REGEX REPLACE "\\(.*$" "" name "${name}")
    # A function template's name comes after its return type.
    while(name MATCHES "^([^ <]+) (.*)$")
      set(name "${CMAKE_MATCH_2}")
    endwhile()
    if(name STREQUAL "" OR name MATCHES "^(std::|__gnu_cxx::|__cxxabiv1::|_|Q|q|decltype|operator |void operator |[^A-Za-z_])"
       OR name MATCHES "@")
      continue()
    endif()
    set(allowed FALSE)
    foreach(mark IN LISTS marked)
      if(mark MATCHES "^class:(.*)$")
        set(cls "${CMAKE_MATCH_1}")
        string(LENGTH "${cls}::" length)
        string(SUBSTRING "${name}" 0 ${length} head)
        if(name STREQUAL cls OR head STREQUAL "${cls}::")
          set(allowed TRUE)
        endif()
      elseif(mark MATCHES "^name:(.*)$" AND name STREQUAL CMAKE_MATCH_1)
        set(allowed TRUE)
      endif()
      if(allowed)
        break()
      endif()
    endforeach()
    if(NOT allowed)
      list(APPEND faults "${LIBRARY} exports ${symbol}, which its headers do not mark with QUILLET_EXPORT")
    endif()
  endforeach()
endif()

if(PROGRAM)
  get_filename_component(common_name ${COMMON} NAME)
  _boundary_symbols(${COMMON} "-D" common_entries)
  set(common_symbols)
  foreach(entry IN LISTS common_entries)
    # Its own code and data; inline functions and templates (weak) may be defined anywhere.
    if(entry MATCHES "^[TDBR] (.+)$")
      set(symbol "${CMAKE_MATCH_1}")
      if(NOT symbol MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
        list(APPEND common_symbols "${symbol}")
      endif()
    endif()
  endforeach()

  # The symbols of `file` (nm `args`) that the common library defines, in `out`.
  function(_boundary_common_in file args out)
    _boundary_symbols(${file} "${args}" entries)
    list(TRANSFORM entries REPLACE "^. " "")
    set(outside ${common_symbols})
    list(REMOVE_ITEM outside ${entries})
    set(inside ${common_symbols})
    if(outside)
      list(REMOVE_ITEM inside ${outside})
    endif()
    set(${out} "${inside}" PARENT_SCOPE)
  endfunction()

  _boundary_common_in(${PROGRAM} "" defined)
  foreach(symbol IN LISTS defined)
    list(APPEND faults "${PROGRAM} defines ${symbol} of ${common_name} itself")
  endforeach()
  execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT headers MATCHES "NEEDED +${common_name}\n")
    list(APPEND faults "${PROGRAM} does not load ${common_name}")
  endif()
  foreach(other IN LISTS OTHERS)
    _boundary_common_in(${other} "-D" taken)
    foreach(symbol IN LISTS taken)
      list(APPEND faults "${other} exports ${symbol} of ${common_name}")
    endforeach()
  endforeach()
endif()

# INTERNALS: executables that link the playback library's objects in its place; each must not
# load the shared library named SHARED as well, which would give it two copies of the library's
# code and state.
foreach(executable IN LISTS INTERNALS)
  execute_process(COMMAND ${OBJDUMP} -p ${executable} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR headers MATCHES "NEEDED +${SHARED}\n")
    list(APPEND faults "${executable} links the playback library's objects and loads ${SHARED} as well")
  endif()
endforeach()

if(faults)
  list(LENGTH faults count)
  list(SUBLIST faults 0 40 shown)
  list(JOIN shown "\n  " text)
  message(FATAL_ERROR "The library boundary does not hold (${count} faults):\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
