# Every src folder is two static libraries: its logic, talirka_<name>_logic (every source of the
# folder not named a window; no Qt Widgets, so tests and the unattended runs use it without a
# window), and its windows, talirka_<name> (the sources named in WINDOWS, linking the logic).
# Adding a logic file never edits a list; a window file is added to its folder's WINDOWS.
#
#   DEPENDS         folders' libraries (talirka_x): the windows link them, the logic their logic
#   LOGIC_DEPENDS   other libraries the logic needs (never Qt6::Widgets or Qt6::PrintSupport)
#   WINDOW_DEPENDS  other libraries the windows need
#   WINDOWS         the folder's window files, named without .h/.cpp
function(talirka_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LOGIC_DEPENDS;WINDOW_DEPENDS;WINDOWS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(logic)
  set(windows)
  foreach(src IN LISTS srcs)
    get_filename_component(stem ${src} NAME_WE)
    if(stem IN_LIST ARG_WINDOWS)
      list(APPEND windows ${src})
    else()
      list(APPEND logic ${src})
    endif()
  endforeach()
  foreach(window IN LISTS ARG_WINDOWS)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${window}.h AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${window}.cpp)
      message(FATAL_ERROR "talirka_${name}: no window file ${window}.h or ${window}.cpp")
    endif()
  endforeach()

  set(logicDepends ${ARG_LOGIC_DEPENDS})
  foreach(dep IN LISTS ARG_DEPENDS)
    if(TARGET ${dep}_logic)
      list(APPEND logicDepends ${dep}_logic)
    endif()
  endforeach()
  if(logic)
    add_library(talirka_${name}_logic STATIC ${logic})
    target_include_directories(talirka_${name}_logic PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(talirka_${name}_logic PUBLIC ${logicDepends})
    target_compile_options(talirka_${name}_logic PRIVATE -Wall -Wextra)
    talirka_check_layering(talirka_${name}_logic "${logic}")
  else()
    add_library(talirka_${name}_logic INTERFACE)
    target_link_libraries(talirka_${name}_logic INTERFACE ${logicDepends})
  endif()

  if(windows)
    add_library(talirka_${name} STATIC ${windows})
    target_include_directories(talirka_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(talirka_${name} PUBLIC talirka_${name}_logic ${ARG_DEPENDS} ${ARG_WINDOW_DEPENDS})
    target_compile_options(talirka_${name} PRIVATE -Wall -Wextra)
    foreach(src IN LISTS windows)
      if(src MATCHES "\\.h$")
        file(RELATIVE_PATH header ${PROJECT_SOURCE_DIR}/src ${src})
        set_property(GLOBAL APPEND PROPERTY TALIRKA_WINDOW_HEADERS ${header})
      endif()
    endforeach()
  else()
    add_library(talirka_${name} INTERFACE)
    target_link_libraries(talirka_${name} INTERFACE talirka_${name}_logic ${ARG_DEPENDS} ${ARG_WINDOW_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TALIRKA_LOGIC_LIBRARIES talirka_${name}_logic)
endfunction()

# The build refuses a logic library that includes a widget: a Qt Widgets or Qt Print Support
# header, or a window header of any folder (cmake/CheckLayering.cmake, run whenever one of its
# sources changes). Its compiler does not see the widget headers either, as it links no Qt Widgets.
function(talirka_check_layering target sources)
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}.sources)
  file(WRITE ${list} "${sources}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layering)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCES=${list} -DWINDOW_HEADERS=${TALIRKA_WINDOW_HEADERS_FILE}
            -DWIDGET_DIRS=${TALIRKA_WIDGET_INCLUDE_DIRS} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake ${TALIRKA_WINDOW_HEADERS_FILE}
    COMMENT "Checking that ${target} includes no widget"
    VERBATIM)
  add_custom_target(${target}_layering DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layering)
endfunction()

# Where the widget headers live, for the check: the include folders of Qt Widgets and Qt Print
# Support (which builds on Widgets).
function(talirka_find_widget_headers)
  set(dirs)
  foreach(module Widgets PrintSupport)
    get_target_property(inc Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS inc)
      if(dir MATCHES "/Qt${module}$")
        list(APPEND dirs ${dir})
      endif()
    endforeach()
  endforeach()
  if(NOT dirs)
    message(FATAL_ERROR "The include folders of Qt Widgets were not found")
  endif()
  string(REPLACE ";" "|" dirs "${dirs}")
  set(TALIRKA_WIDGET_INCLUDE_DIRS ${dirs} PARENT_SCOPE)
  set(TALIRKA_WINDOW_HEADERS_FILE ${CMAKE_BINARY_DIR}/window-headers.txt PARENT_SCOPE)
endfunction()

# After every folder: the list of window headers the checks read, and no logic library reaching
# Qt Widgets or a windows library through what it links.
function(talirka_finish_layering)
  get_property(headers GLOBAL PROPERTY TALIRKA_WINDOW_HEADERS)
  list(SORT headers)
  string(REPLACE ";" "\n" text "${headers}")
  file(CONFIGURE OUTPUT ${TALIRKA_WINDOW_HEADERS_FILE} CONTENT "${text}\n")
  get_property(logicLibraries GLOBAL PROPERTY TALIRKA_LOGIC_LIBRARIES)
  foreach(lib IN LISTS logicLibraries)
    set(seen)
    set(todo ${lib})
    while(todo)
      list(POP_FRONT todo current)
      if(current IN_LIST seen OR NOT TARGET ${current})
        continue()
      endif()
      list(APPEND seen ${current})
      if(current MATCHES "^Qt6::(Widgets|PrintSupport)$"
         OR (current MATCHES "^talirka_" AND NOT current MATCHES "_logic$" AND NOT current STREQUAL lib))
        message(FATAL_ERROR "${lib} links ${current}: logic must not reach windows")
      endif()
      get_target_property(type ${current} TYPE)
      get_target_property(deps ${current} INTERFACE_LINK_LIBRARIES)
      if(deps)
        list(APPEND todo ${deps})
      endif()
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(deps ${current} LINK_LIBRARIES)
        if(deps)
          list(APPEND todo ${deps})
        endif()
      endif()
    endwhile()
  endforeach()
endfunction()

# One test program per tests folder; every TEST becomes its own ctest entry labelled by folder.
function(talirka_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE talirka_test_support ${ARG_DEPENDS})
  gtest_discover_tests(test_${name}
    PROPERTIES LABELS ${name} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
