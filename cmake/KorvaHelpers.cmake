# Shared settings for every target of our own.

function(korva_target_settings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX /utf-8)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
    endif()
    if(KORVA_SANITIZE AND NOT MSVC)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
    # Index checks of the 1-based arrays stay on in debug builds only.
    target_compile_definitions(${target} PUBLIC $<$<CONFIG:Debug>:KORVA_CHECK_INDEX>)
endfunction()

# korva_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [GUI] [ENV VAR=value ...])
# GUI tests get a QApplication from the shared test main and run offscreen; ENV adds to the tests'
# environment (a locale, or an offscreen screen of a given size).
function(korva_add_test)
    cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    # Where the examples and scripts are; a property list through test discovery cannot carry it.
    target_compile_definitions(${T_NAME} PRIVATE KORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    korva_target_settings(${T_NAME})
    if(T_GUI)
        target_link_libraries(${T_NAME} PRIVATE korva_test_gui_main ${T_LIBS} GTest::gtest Qt6::Test)
    else()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    endif()
    if(NOT T_ENV MATCHES "QT_QPA_PLATFORM=")
        list(PREPEND T_ENV "QT_QPA_PLATFORM=offscreen")
    endif()
    gtest_discover_tests(${T_NAME}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${T_ENV}" TIMEOUT 120)
endfunction()
