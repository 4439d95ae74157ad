# ordilan_library(<name> [DEPS <targets>...] [TEST_DEPS <targets>...] [QT])
#
# One library per folder. Its sources are every *.cpp of the folder except *_test.cpp and main.cpp,
# picked up without editing CMake files; a folder with no sources yet gives an INTERFACE library so
# that layers above can already name it. The folder's *_test.cpp files form one GoogleTest
# executable "<name>_tests", registered with CTest.
function(ordilan_library name)
  cmake_parse_arguments(ARG "QT" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/testing_[^/]*\\.cpp$")
  file(GLOB testing_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testing_*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
  set_property(GLOBAL APPEND PROPERTY ORDILAN_LIBRARIES ${name})
  if(ORDILAN_TESTS AND tests)
    add_executable(${name}_tests ${tests} ${testing_sources})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock)
    # Tests write windows as braced tables of controls; GCC 12's optimiser reports the strings in
    # them as maybe uninitialised (a false alarm of that release). Program code keeps the warning
    # and builds its tables control by control instead.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${name}_tests PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized>)
    endif()
    if(ARG_QT)
      # Qt tests bring their own main (it sets the offscreen platform before QApplication exists).
      target_link_libraries(${name}_tests PRIVATE Qt6::Test)
    else()
      target_link_libraries(${name}_tests PRIVATE GTest::gtest_main)
    endif()
    set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name}_tests
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORDILAN_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                 TIMEOUT 600)
  endif()
endfunction()

# ordilan_executables_from_folders(<parent> DEPS <targets>...)
#
# Every sub-folder of <parent> holding .cpp files becomes one executable named after the folder
# (tools/fwf -> bin/fwf, tools/ordilan-eval -> bin/ordilan-eval).
function(ordilan_executables_from_folders parent)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true ${parent}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child})
      file(GLOB sources CONFIGURE_DEPENDS ${child}/*.cpp)
      list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
      if(sources)
        get_filename_component(exe ${child} NAME)
        add_executable(${exe} ${sources})
        target_link_libraries(${exe} PRIVATE ${ARG_DEPS})
      endif()
    endif()
  endforeach()
endfunction()
