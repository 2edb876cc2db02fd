# tesk_area(folder LIBS deps...) makes one static library of folder/*.cpp,
# one test binary of tests/folder/*.cpp and one benchmark of bench/folder/*.cpp.
# Targets are named after the folder with "/" as "_" (formats/gp -> formats_gp).
# TEST_LIBS names libraries only the test binary links (a file reader for corpus tests of a later area);
# BENCH_LIBS the same for the benchmark. SUBAREAS names subfolders that are areas of their own, whose sources,
# tests and benchmarks this area leaves to them.
set(TESK_APP_LIBS "")

# The headers almost every file of a target parses; extra ones (gtest, the widget headers) are passed by the caller.
# A precompiled header of these is about 150 MB, so every target of one kind (library or test, with or without the
# widget headers) shares one, built by a small owner target of that kind, instead of writing its own: one each
# filled the disk of a small build machine and cost minutes of compiling. An owner links only what every target of
# its kind also links, because clang refuses a precompiled header made with a macro that its user does not define.
set(TESK_PCH_HEADERS
  <nlohmann/json.hpp> <string> <vector> <map> <memory> <functional> <stdexcept> <optional>
  <QtCore/QString> <QtCore/QByteArray>)
set(TESK_PCH_WIDGET_HEADERS <QtGui/QPainter> <QtGui/QImage> <QtWidgets/QWidget>)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch_owner.cpp CONTENT "// Only carries a shared precompiled header.\n")

function(tesk_pch_owner kind)
  set(owner pch_${kind})
  add_library(${owner} OBJECT ${CMAKE_BINARY_DIR}/pch_owner.cpp)
  set_target_properties(${owner} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${owner} PRIVATE nlohmann_json::nlohmann_json Qt6::Core)
  set(headers ${TESK_PCH_HEADERS})
  if(kind MATCHES "widgets")
    target_link_libraries(${owner} PRIVATE Qt6::Widgets)
    list(APPEND headers ${TESK_PCH_WIDGET_HEADERS})
  endif()
  if(kind MATCHES "^tests")
    target_link_libraries(${owner} PRIVATE GTest::gtest)
    list(PREPEND headers <gtest/gtest.h>)
    target_compile_options(${owner} PRIVATE $<$<CONFIG:Release>:-O1>)
  endif()
  target_precompile_headers(${owner} PRIVATE ${headers})
endfunction()
tesk_pch_owner(libs)
tesk_pch_owner(libs_widgets)
tesk_pch_owner(tests)
tesk_pch_owner(tests_widgets)

function(tesk_precompile target kind)
  target_precompile_headers(${target} REUSE_FROM pch_${kind})
endfunction()

# Links the named areas (folders, "/" for "_") that exist as targets.
function(tesk_link_areas target)
  foreach(dep IN LISTS ARGN)
    string(REPLACE "/" "_" dep_name ${dep})
    if(TARGET ${dep_name})
      target_link_libraries(${target} PRIVATE ${dep_name})
    endif()
  endforeach()
endfunction()

# Drops from the list variable the files under folder/<subarea>/ for each named subarea.
function(tesk_leave_subareas variable folder)
  set(files ${${variable}})
  foreach(sub IN LISTS ARGN)
    list(FILTER files EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/${sub}/")
  endforeach()
  set(${variable} ${files} PARENT_SCOPE)
endfunction()

# Runs a test binary as a few ctest entries, each a shard of its tests in one process. A process per test started Qt
# and loaded the fonts some 3,400 times, which took three quarters of the run's processor time; shards keep the
# processors busy and a failure's output still names the failing test. About one shard per dozen test files, at most
# eight, keeps the longest shard short. Tests never depend on a sound card or MIDI port: the recording backend stands
# in for them unless a test unsets it to reach the real one.
function(tesk_add_test_shards target)
  list(LENGTH ARGN files)
  math(EXPR shards "(${files} + 11) / 12")
  if(shards GREATER 8)
    set(shards 8)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${target}_${index} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set_tests_properties(${target}_${index} PROPERTIES
      TIMEOUT 1500
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      ENVIRONMENT_MODIFICATION "TESK_MIDI_BACKEND=set:recording")
  endforeach()
endfunction()

function(tesk_area folder)
  cmake_parse_arguments(AREA "" "" "LIBS;TEST_LIBS;BENCH_LIBS;SUBAREAS" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  set(libs "")
  foreach(dep IN LISTS AREA_LIBS)
    string(REPLACE "/" "_" dep_name ${dep})
    if(TARGET ${dep_name})
      list(APPEND libs ${dep_name})
    elseif(dep MATCHES "::")
      if(TARGET ${dep})
        list(APPEND libs ${dep})
      endif()
    endif()
  endforeach()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  tesk_leave_subareas(sources ${folder} ${AREA_SUBAREAS})
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC nlohmann_json::nlohmann_json ${libs})
  set(pch_kind "")
  if("Qt6::Widgets" IN_LIST AREA_LIBS)
    set(pch_kind "_widgets")
  endif()
  tesk_precompile(${name} libs${pch_kind})
  set(TESK_APP_LIBS ${TESK_APP_LIBS} ${name} PARENT_SCOPE)

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  tesk_leave_subareas(tests tests/${folder} ${AREA_SUBAREAS})
  if(tests)
    add_executable(${name}_tests ${tests} ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
    target_link_libraries(${name}_tests PRIVATE ${name} test_common GTest::gtest GTest::gmock)
    tesk_link_areas(${name}_tests ${AREA_TEST_LIBS})
    target_compile_definitions(${name}_tests PRIVATE
      TESK_DEFAULT_CORPUS="${TESK_DEFAULT_CORPUS}"
      TESK_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
    target_include_directories(${name}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    tesk_precompile(${name}_tests tests${pch_kind})
    # Test files are large tables that the optimiser spends most of the build on; -O1 runs them just as well.
    target_compile_options(${name}_tests PRIVATE $<$<CONFIG:Release>:-O1>)
    add_dependencies(${name}_tests assets)
    tesk_add_test_shards(${name}_tests ${tests})
  endif()

  if(TESK_BENCHMARKS)
    file(GLOB_RECURSE benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/${folder}/*.cpp)
    tesk_leave_subareas(benches bench/${folder} ${AREA_SUBAREAS})
    if(benches)
      add_executable(${name}_bench ${benches} ${CMAKE_SOURCE_DIR}/bench/bench_main.cpp)
      target_link_libraries(${name}_bench PRIVATE ${name} model test_common benchmark::benchmark)
      tesk_link_areas(${name}_bench ${AREA_BENCH_LIBS})
      target_compile_definitions(${name}_bench PRIVATE TESK_DEFAULT_CORPUS="${TESK_DEFAULT_CORPUS}")
      # A benchmark that lays out or paints a score needs the music font beside it; without it the figures are
      # those of another layout.
      add_dependencies(${name}_bench assets)
    endif()
  endif()
endfunction()
