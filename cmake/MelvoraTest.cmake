# melvora_add_test(<name> LABEL <subsystem> [<more labels>...] SOURCES ... [LIBS ...]
#                  [ENVIRONMENT ...])
# One GoogleTest executable per library; every discovered case carries its subsystem label (and
# any further ones, such as x11 for the tests that need an X server), so `ctest -L <subsystem>`
# runs exactly that area.
function(melvora_add_test name)
  cmake_parse_arguments(arg "" "" "LABEL;SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT arg_LABEL)
    message(FATAL_ERROR "melvora_add_test(${name}): LABEL is required")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gmock GTest::gtest_main Melvora::warnings)
  list(GET arg_LABEL 0 firstLabel)
  set(props LABELS ${firstLabel})
  if(arg_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props} TIMEOUT 120)
  # A list does not survive the way to the discovered tests' properties, so a second label is
  # set by a script of our own that CTest runs after it has read the discovered tests.
  list(LENGTH arg_LABEL labelCount)
  if(labelCount GREATER 1)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${script}"
      "if(${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${arg_LABEL}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()
