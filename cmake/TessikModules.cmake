# tessik_add_library(NAME FOLDER [LIBS ...]): one static engine library per
# subsystem folder, from every source file in it and its sub-folders.
function(tessik_add_library name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# tessik_add_test(NAME FOLDER [LIBS ...]): one GoogleTest program per test
# folder and its Support folder, run by ctest under Wine. Its entry (tests/Support) freezes the
# engine clock before the first test.
function(tessik_add_test name folder)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp"
        "${CMAKE_SOURCE_DIR}/${folder}/Support/*.cpp")
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN} TestSupport)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
