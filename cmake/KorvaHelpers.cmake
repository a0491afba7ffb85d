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

# korva_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [GUI] [DATABASE] [SERVER] [ENV VAR=value ...]
#                [SUFFIX text] [LABELS label ...])
# GUI tests get a QApplication from the shared test main and run offscreen; DATABASE tests run while the
# private PostgreSQL server of the test run is up (the fixture "database", tests/CMakeLists.txt), whose
# address they get as KORVA_TEST_DATABASE (built in; the variable of that name overrides it); SERVER tests
# start the participants' server in their own process; ENV adds
# to the tests' environment (a locale, or an offscreen screen of a given size). SUFFIX ends the names of
# the tests, for one source built twice (on two screens, say). LABELS mark them for a test preset (tsan:
# the tests that run under the thread sanitizer).
function(korva_add_test)
    cmake_parse_arguments(T "GUI;DATABASE;SERVER" "NAME;SUFFIX" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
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
    # The database store and the HTTP server are modules (korva_module): a test that links the one it uses
    # finds it loaded when the program looks for it, also where the test calls nothing of it directly.
    set(modules "")
    if(T_DATABASE)
        list(APPEND modules korva_database)
    endif()
    if(T_SERVER)
        list(APPEND modules korva_http)
    endif()
    if(modules)
        target_link_libraries(${T_NAME} PRIVATE ${modules})
        if(UNIX AND NOT APPLE)
            target_link_options(${T_NAME} PRIVATE -Wl,--no-as-needed)
        endif()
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

# Where the installation keeps the modules: beside the executable on Windows, in a folder of the library
# folder elsewhere; the program looks there relative to its own folder (io/Modules.h), so that a
# relocated installation finds them too.
if(WIN32)
    set(KORVA_MODULE_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
else()
    set(KORVA_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/korva)
endif()
cmake_path(RELATIVE_PATH KORVA_MODULE_INSTALL_DIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR}
           OUTPUT_VARIABLE KORVA_MODULE_DIR_FROM_BINDIR)

# korva_module(target source...): a part of the program that few runs need, built as a shared library that
# the program loads when it is first used (io/Modules.h), so that a start that does not need it loads
# neither it nor what it links. Its file is named after the target with hyphens (korva_database:
# libkorva-database.so, korva-database.dll) and lies beside the executable in the build tree. It links
# its own copies of the static libraries below it, hidden from the program's symbols; what it exports is
# its own sources' (its entry, and what the tests that link it call).
function(korva_module target)
    add_library(${target} SHARED ${ARGN})
    string(REPLACE "_" "-" file_name ${target})
    # On Windows too the symbols of its own sources are exported, so that a test can link the module and call it.
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${file_name}
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/src RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/src
        WINDOWS_EXPORT_ALL_SYMBOLS ON)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    korva_target_settings(${target})
    if(UNIX AND NOT APPLE)
        target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
    endif()
    install(TARGETS ${target} LIBRARY DESTINATION ${KORVA_MODULE_INSTALL_DIR} RUNTIME DESTINATION ${KORVA_MODULE_INSTALL_DIR})
    # Built with the program (src/CMakeLists.txt), so that building the program alone (a package) builds
    # its modules too.
    set_property(GLOBAL APPEND PROPERTY KORVA_MODULES ${target})
endfunction()
