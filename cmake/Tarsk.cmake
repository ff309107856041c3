# Helpers that keep each folder's CMakeLists.txt to a few lines.
include_guard(GLOBAL)

# tarsk_library(<target> SOURCES ... [PUBLIC_DEPS ...] [DEPS ...])
# One library per folder; headers are included from the repository root,
# e.g. #include "runtime/core/queue.h". PUBLIC_DEPS are the libraries whose
# headers the library's own headers include; DEPS those only its sources
# use, which stay private (linked, never seen by the library's users).
function(tarsk_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
endfunction()

# tarsk_test(<name> SOURCES ... DEPS ... [LABELS ...])
# A GoogleTest executable registered with CTest, one test entry per case.
function(tarsk_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(properties TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# Adds every listed sub-folder that has a CMakeLists.txt, so that folders
# can arrive one at a time.
function(tarsk_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# tarsk_program_icon(<target>)
# The program's icon images (desktop/icons) as resources of a program that
# shows them (":/tarsk/tarsk-<size>.png").
set(TARSK_ICON_SIZES 16 32 48 64 128 256)
function(tarsk_program_icon target)
  set(images)
  foreach(size ${TARSK_ICON_SIZES})
    list(APPEND images ${PROJECT_SOURCE_DIR}/desktop/icons/tarsk-${size}.png)
  endforeach()
  qt_add_resources(${target} program_icon PREFIX /tarsk BASE ${PROJECT_SOURCE_DIR}/desktop/icons FILES ${images})
endfunction()
