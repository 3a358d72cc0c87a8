# tessik_add_library(NAME FOLDER [LIBS ...]): one static engine library per
# subsystem folder, from every source file in it and its sub-folders.
function(tessik_add_library name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# tessik_add_test(NAME FOLDER [LIBS ...]): one GoogleTest program per test
# folder, from every source file below it, its Support folder among them; run
# by ctest under Wine. Its entry (tests/Support) freezes the engine clock before
# the first test. The sources are gathered once the directory has declared all
# its test programs, so that a program leaves out the folders of the programs
# below it (tests/Network/BT below tests/Network).
function(tessik_add_test name folder)
    add_executable(${name})
    target_link_libraries(${name} PRIVATE ${ARGN} TestSupport)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    set_property(GLOBAL APPEND PROPERTY TESSIK_TEST_FOLDERS ${folder})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tessik_add_test_sources [[${name}]] [[${folder}]])")
endfunction()

# The test sources below FOLDER, without its fixtures folders (the sources of
# fixture programs and libraries, built as targets of their own) and without
# the folders of other test programs.
function(tessik_add_test_sources name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/${folder}"
        "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "(^|/)fixtures/")
    get_property(test_folders GLOBAL PROPERTY TESSIK_TEST_FOLDERS)
    foreach(other IN LISTS test_folders)
        string(FIND "${other}" "${folder}/" at)
        if(at EQUAL 0)
            string(LENGTH "${folder}/" skip)
            string(SUBSTRING "${other}/" ${skip} -1 nested)
            foreach(file IN LISTS sources)
                string(FIND "${file}" "${nested}" at)
                if(at EQUAL 0)
                    list(REMOVE_ITEM sources "${file}")
                endif()
            endforeach()
        endif()
    endforeach()
    list(TRANSFORM sources PREPEND "${CMAKE_SOURCE_DIR}/${folder}/")
    target_sources(${name} PRIVATE ${sources})
endfunction()
