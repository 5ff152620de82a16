# Helpers for the project's targets.
#
#   qm_library(<name> [QT_FREE] SOURCES ... [DEPS ...] [QT ...])
#     A static library qm_<name>. QT_FREE libraries are checked at the end of the
#     configure step: nothing they link, directly or not, may be Qt.
#   qm_test(<name> [TSAN] SOURCES ... DEPS ...)
#     One GoogleTest executable, its cases discovered before each ctest run.
#     TSAN tests also run in the ThreadSanitizer build (target qm_tsan_tests,
#     label tsan); the others carry the label unit.
#   qm_add_subdirs()
#     Adds every direct subfolder that holds a CMakeLists.txt, in name order.

set(QM_WARNINGS -Wall -Wextra -Wshadow)

function(qm_apply_warnings target)
  target_compile_options(${target} PRIVATE ${QM_WARNINGS})
  if(QM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(qm_library name)
  cmake_parse_arguments(ARG "QT_FREE" "" "SOURCES;DEPS;QT" ${ARGN})
  add_library(qm_${name} STATIC ${ARG_SOURCES})
  target_include_directories(qm_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qm_${name} PUBLIC ${ARG_DEPS})
  foreach(module IN LISTS ARG_QT)
    target_link_libraries(qm_${name} PUBLIC Qt6::${module})
  endforeach()
  qm_apply_warnings(qm_${name})
  set_property(GLOBAL APPEND PROPERTY QM_ALL_LIBRARIES qm_${name})
  if(ARG_QT_FREE)
    if(ARG_QT)
      message(FATAL_ERROR "qm_${name} is QT_FREE but asks for Qt modules")
    endif()
    set_property(GLOBAL APPEND PROPERTY QM_QT_FREE_TARGETS qm_${name})
  endif()
endfunction()

function(qm_test name)
  cmake_parse_arguments(ARG "TSAN" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(label unit)
  if(ARG_TSAN)
    set(label tsan)
    add_dependencies(qm_tsan_tests ${name})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  qm_apply_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
               TIMEOUT 120
               LABELS ${label})
endfunction()

macro(qm_add_subdirs)
  file(GLOB _qm_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _qm_children)
  foreach(_qm_child IN LISTS _qm_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_qm_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_qm_child}/CMakeLists.txt)
      add_subdirectory(${_qm_child})
    endif()
  endforeach()
endmacro()

# Walks the link graph of every QT_FREE library and stops the configure step
# when Qt turns up anywhere in it.
function(_qm_collect_links target out_var)
  set(seen ${${out_var}})
  if(target IN_LIST seen)
    return()
  endif()
  list(APPEND seen ${target})
  if(TARGET ${target})
    get_target_property(type ${target} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(link IN LISTS links)
      _qm_collect_links(${link} seen)
    endforeach()
  endif()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

function(qm_check_qt_free_targets)
  get_property(targets GLOBAL PROPERTY QM_QT_FREE_TARGETS)
  foreach(target IN LISTS targets)
    set(all "")
    _qm_collect_links(${target} all)
    foreach(link IN LISTS all)
      if(link MATCHES "^Qt[0-9]*::" OR link MATCHES "Qt[0-9]*(Core|Gui|Widgets)")
        message(FATAL_ERROR "${target} must stay free of Qt but links ${link}")
      endif()
    endforeach()
  endforeach()
endfunction()
