# Shared settings for every target of our own.

function(korva_target_settings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /utf-8 $<$<BOOL:${KORVA_WARNINGS_AS_ERRORS}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                                                 $<$<BOOL:${KORVA_WARNINGS_AS_ERRORS}>:-Werror>)
    endif()
    if(KORVA_SANITIZE AND NOT MSVC)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
    if(KORVA_SANITIZE_THREAD AND NOT MSVC)
        target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=thread)
    endif()
    # Index checks of the 1-based arrays stay on in debug builds only.
    target_compile_definitions(${target} PUBLIC $<$<CONFIG:Debug>:KORVA_CHECK_INDEX>)
endfunction()

# korva_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [GUI] [DATABASE] [ENV VAR=value ...] [SUFFIX text]
#                [LABELS label ...])
# GUI tests get a QApplication from the shared test main and run offscreen; DATABASE tests run while the
# private PostgreSQL server of the test run is up (the fixture "database", tests/CMakeLists.txt), whose
# address they get as KORVA_TEST_DATABASE (built in; the variable of that name overrides it); ENV adds
# to the tests' environment (a locale, or an offscreen screen of a given size). SUFFIX ends the names of
# the tests, for one source built twice (on two screens, say). LABELS mark them for a test preset (tsan:
# the tests that run under the thread sanitizer).
function(korva_add_test)
    cmake_parse_arguments(T "GUI;DATABASE" "NAME;SUFFIX" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    # Where the examples and scripts are; a property list through test discovery cannot carry it.
    target_compile_definitions(${T_NAME} PRIVATE KORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # The shared helpers of the tests (tests/support) by their names: "WorkedCase.h".
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    korva_target_settings(${T_NAME})
    if(T_GUI)
        target_link_libraries(${T_NAME} PRIVATE korva_test_gui_main ${T_LIBS} GTest::gtest Qt6::Test)
    else()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    endif()
    if(NOT T_ENV MATCHES "QT_QPA_PLATFORM=")
        list(PREPEND T_ENV "QT_QPA_PLATFORM=offscreen")
    endif()
    set(more "")
    if(T_DATABASE)
        # The server's address is built in: test discovery splits a list of variables into properties.
        target_compile_definitions(${T_NAME} PRIVATE KORVA_TEST_DATABASE="${KORVA_TEST_DATABASE}")
        set(more FIXTURES_REQUIRED database)
    endif()
    if(T_LABELS)
        list(APPEND more LABELS "${T_LABELS}")
    endif()
    # The environment goes through a launcher: test discovery flattens a list given as the value of
    # ENVIRONMENT (every variable after the first would be read as the name of a property).
    set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${T_ENV})
    gtest_discover_tests(${T_NAME}
        TEST_SUFFIX "${T_SUFFIX}"
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120 ${more})
endfunction()

# korva_folder_library(target folder... [EXCLUDE file...]): a static library of the sources (and Qt
# resource files) in the given folders of src/, so that adding a window or a reader needs no edit here.
function(korva_folder_library target)
    cmake_parse_arguments(L "" "" "EXCLUDE" ${ARGN})
    set(sources)
    foreach(folder ${L_UNPARSED_ARGUMENTS})
        file(GLOB found CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h
            ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    foreach(file ${L_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    add_library(${target} STATIC ${sources})
    # Headers are named by their folder: "case/CaseState.h".
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    korva_target_settings(${target})
endfunction()
