# Shared CMake helpers of the Kivo build.

# kivo_glob_sources(<out-var> <dir>...)
# Every .c/.cpp below the given folders, leaving out tests/ folders.
function(kivo_glob_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${dir}/*.c ${dir}/*.cc ${dir}/*.cpp)
    foreach(f ${found})
      if(NOT f MATCHES "/tests/")
        list(APPEND result ${f})
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# kivo_shared_library(<target> VERSION_SCRIPT <file> SOURCES ... LINK ... WHOLE ...)
# A shared library in lib/kivo/ with hidden visibility; only the symbols the
# version script names are exported. WHOLE lists static libraries linked in whole.
function(kivo_shared_library target)
  cmake_parse_arguments(A "" "VERSION_SCRIPT" "SOURCES;LINK;WHOLE" ${ARGN})
  add_library(${target} SHARED ${A_SOURCES})
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${KIVO_LIB_DIR}
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${A_VERSION_SCRIPT} -Wl,--no-undefined)
  # Libraries linked whole carry the library's own C entry points; the
  # version script alone decides what is exported. Symbols of any other
  # static library stay local.
  if(NOT A_WHOLE)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${A_VERSION_SCRIPT})
  foreach(lib ${A_WHOLE})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
  target_link_libraries(${target} PRIVATE ${A_LINK})
endfunction()

# kivo_static_library(<target> DIRS ... ) -- hidden-visibility static PIC library.
function(kivo_hidden target)
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)
endfunction()

# kivo_test_module(<name> DIRS <test dirs>... LINK <libs>... [FOCUS])
# One GoogleTest binary per module, registered with CTest. Tests that need
# an X display or OpenGL are run by the test script under xvfb-run.
# FOCUS: the tests show windows and rely on keyboard focus or the active
# window. All tests share one X server, so these hold a lock that keeps
# them from running beside each other.
function(kivo_test_module name)
  if(NOT KIVO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "FOCUS" "" "DIRS;LINK" ${ARGN})
  set(srcs)
  foreach(dir ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.cc ${dir}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LINK} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE KIVO_BUILD_DIR="${CMAKE_BINARY_DIR}"
                             KIVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  include(GoogleTest)
  set(props ENVIRONMENT "QT_QPA_PLATFORM=xcb")
  if(A_FOCUS)
    list(APPEND props RESOURCE_LOCK x11_focus)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# kivo_forbid_link(<target> <forbidden>)
# Fails the configuration when <forbidden> is anywhere in <target>'s link
# graph (its own and its dependencies' LINK_LIBRARIES and
# INTERFACE_LINK_LIBRARIES). Call it after every target of the graph exists.
function(kivo_forbid_link target forbidden)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL forbidden)
      set(path ${current})
      set(step ${current})
      while(DEFINED "kivo_parent_${step}")
        set(step "${kivo_parent_${step}}")
        list(PREPEND path ${step})
      endwhile()
      list(JOIN path " -> " path)
      message(FATAL_ERROR "${target} must not link ${forbidden}: ${path}")
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(imported ${current} IMPORTED)
    get_target_property(type ${current} TYPE)
    set(deps)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${current} LINK_LIBRARIES)
      if(own)
        list(APPEND deps ${own})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    foreach(dep ${deps})
      # Generator expressions such as $<LINK_ONLY:x> name their target last.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" dep "${dep}")
      if((TARGET ${dep} OR dep STREQUAL forbidden) AND NOT dep IN_LIST seen)
        if(NOT DEFINED "kivo_parent_${dep}")
          set("kivo_parent_${dep}" ${current})
        endif()
        list(APPEND queue ${dep})
      endif()
    endforeach()
  endwhile()
endfunction()
