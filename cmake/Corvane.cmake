# Helpers shared by every folder's CMakeLists.txt.

# corvane_library(<name> SHARED|STATIC SOURCES ... [LIBS ...])
# A library of one folder; shared ones are installed into lib/.
function(corvane_library name kind)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} ${kind} ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_compile_definitions(${name} PRIVATE
        CORVANE_VERSION_MAJOR=${CORVANE_VERSION_MAJOR}
        CORVANE_VERSION_MINOR=${CORVANE_VERSION_MINOR}
        CORVANE_VERSION_REVISION=${CORVANE_VERSION_REVISION})
    if(ARG_LIBS)
        target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    endif()
    if(kind STREQUAL "SHARED")
        install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    endif()
endfunction()

# corvane_proprieta_navigatore(<name> <turno>): the CTest properties of a test program. The
# programs that start browser controls (CORVANE_TEST_NAVIGATORE) take turns, since several
# Chromium instances starting at once on a loaded machine make the pages' bounded waits run out.
function(corvane_proprieta_navigatore name turno)
    set(t "")
    if(name IN_LIST CORVANE_TEST_NAVIGATORE)
        set(t RESOURCE_LOCK navigatore)
    endif()
    set(${turno} "${t}" PARENT_SCOPE)
endfunction()

# corvane_ambiente_scoperta(<variable> <NAME=value>...): the value of ENVIRONMENT for the
# PROPERTIES of gtest_discover_tests. Those properties reach the generated <test>_tests.cmake
# through the build's command line and several list expansions, each of which takes escapes off;
# a plain "A=1;B=2" arrives as ENVIRONMENT A=1 plus a bogus property "B=2" (only the first setting
# made it into the tests). With eight backslashes before each ";" the list arrives whole.
function(corvane_ambiente_scoperta variabile)
    string(REPLACE ";" "\\\\\\\\\\\\\\\\;" valore "${ARGN}")
    set(${variabile} "${valore}" PARENT_SCOPE)
endfunction()

# Under the sanitizers every test program runs through scripts/sanitizers-prova.sh, which shows
# the reports of the program and of the programs it starts and sorts out their leaks.
set(CORVANE_LANCIO_PROVE "")
if(CORVANE_SANITIZERS)
    set(CORVANE_LANCIO_PROVE "${CMAKE_SOURCE_DIR}/scripts/sanitizers-prova.sh" --build "${CMAKE_BINARY_DIR}")
endif()

# corvane_test(<name> SOURCES ... LIBS ... [GUI])
# A GoogleTest program registered with CTest; GUI tests run offscreen at 96 DPI.
function(corvane_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock corvane_testsupport)
    target_compile_definitions(${name} PRIVATE
        CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        CORVANE_BUILD_SHARE="${CORVANE_BUILD_SHARE}"
        CORVANE_BUILD_LIB="${CMAKE_BINARY_DIR}/lib")
    if(CORVANE_LANCIO_PROVE)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CORVANE_LANCIO_PROVE}")
    endif()
    corvane_proprieta_navigatore(${name} turno)
    corvane_ambiente_scoperta(ambiente QT_FONT_DPI=96 QT_QPA_PLATFORM=offscreen QT_ENABLE_HIGHDPI_SCALING=0
        LC_ALL=C.UTF-8)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${ambiente}"
        ${turno})
endfunction()

# corvane_test_schermo(<name> SOURCES ... LIBS ... [SCHERMO <width>x<height>x<depth>])
# A GoogleTest program of screen checks (tests/support/SchermoX.h): every case runs on an X
# server of its own, Xvfb with the openbox window manager started by tests/support/server-x.sh,
# at 96 DPI (on a 1280x1024 screen unless SCHERMO names another); CTest label "schermo"
# (`ctest -L schermo` runs them alone).
function(corvane_test_schermo name)
    cmake_parse_arguments(ARG "" "SCHERMO" "SOURCES;LIBS" ${ARGN})
    set(emulatore ${CORVANE_LANCIO_PROVE} "${CMAKE_SOURCE_DIR}/tests/support/server-x.sh")
    if(ARG_SCHERMO)
        list(APPEND emulatore --schermo ${ARG_SCHERMO})
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock corvane_testsupport)
    target_compile_definitions(${name} PRIVATE
        CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        CORVANE_BUILD_SHARE="${CORVANE_BUILD_SHARE}"
        CORVANE_BUILD_LIB="${CMAKE_BINARY_DIR}/lib")
    # The server script runs the listing of the cases and every case.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulatore}")
    corvane_proprieta_navigatore(${name} turno)
    corvane_ambiente_scoperta(ambiente QT_FONT_DPI=96 QT_ENABLE_HIGHDPI_SCALING=0 LC_ALL=C.UTF-8)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS schermo ENVIRONMENT "${ambiente}"
        ${turno})
endfunction()

# corvane_programma_benchmark(<name> <labels> <environment> SOURCES ... LIBS ... COMANDO ...):
# a Google Benchmark program and the CTest test that runs it with COMANDO, under the labels and
# environment given (both lists).
function(corvane_programma_benchmark name etichette ambiente)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;COMANDO" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    target_compile_definitions(${name} PRIVATE CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        CORVANE_BUILD_SHARE="${CORVANE_BUILD_SHARE}")
    add_test(NAME ${name} COMMAND ${CORVANE_LANCIO_PROVE} ${ARG_COMANDO})
    set_tests_properties(${name} PROPERTIES LABELS "${etichette}" ENVIRONMENT "${ambiente}")
    corvane_proprieta_navigatore(${name} turno)
    if(turno)
        set_tests_properties(${name} PROPERTIES ${turno})
    endif()
endfunction()

# corvane_benchmark(<name> SOURCES ... LIBS ...)
# A Google Benchmark program. CTest runs it once, briefly, so that it keeps working;
# the measures themselves are taken by running it by hand.
function(corvane_benchmark name)
    corvane_programma_benchmark(${name} benchmark "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" ${ARGN}
        COMANDO $<TARGET_FILE:${name}> --benchmark_min_time=0.01)
endfunction()

# corvane_benchmark_schermo(<name> SOURCES ... LIBS ...)
# A Google Benchmark program that measures windows on a real X server (tests/support/server-x.sh).
# CTest runs it once with one repetition (CORVANE_RIPETIZIONI=1), so that it keeps working; the
# measures are taken by running it by hand through the server script.
function(corvane_benchmark_schermo name)
    corvane_programma_benchmark(${name} "benchmark;schermo"
        "CORVANE_RIPETIZIONI=1;QT_FONT_DPI=96;QT_ENABLE_HIGHDPI_SCALING=0;LC_ALL=C.UTF-8" ${ARGN}
        COMANDO "${CMAKE_SOURCE_DIR}/tests/support/server-x.sh" $<TARGET_FILE:${name}>)
endfunction()

# corvane_folder_library(<name> SHARED|STATIC LIBS ...): every .cpp of the current folder.
function(corvane_folder_library name kind)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sorgenti CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sorgenti)
        set(sorgenti "${CMAKE_SOURCE_DIR}/cmake/vuoto.cpp")
    endif()
    corvane_library(${name} ${kind} SOURCES ${sorgenti} LIBS ${ARG_LIBS})
endfunction()

# corvane_programmi_sanitizzati(<folder> <source>...): under a sanitizer, every program of the
# folder and of the folders below it gets the sources given. AddressSanitizer's copy: cmake/
# SenzaScaricamento.cpp (no library unloaded, for LeakSanitizer), cmake/CancellazioniDimensionate.cpp
# (the sized deletes, checked except Qt WebEngine's own), exported so that the libraries the program
# opens call them, and cmake/RapportiUbsan.cpp (UBSan's reports written to the files its options
# name); ThreadSanitizer's: cmake/ProcessiSenzaTsan.cpp (Qt's processes started past its clone).
function(corvane_programmi_sanitizzati cartella)
    get_property(obiettivi DIRECTORY "${cartella}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(obiettivo IN LISTS obiettivi)
        get_target_property(tipo ${obiettivo} TYPE)
        if(tipo STREQUAL "EXECUTABLE")
            target_sources(${obiettivo} PRIVATE ${ARGN})
            target_link_options(${obiettivo} PRIVATE "LINKER:--export-dynamic-symbol=dlclose"
                "LINKER:--export-dynamic-symbol=_ZdlPvm" "LINKER:--export-dynamic-symbol=_ZdaPvm"
                "LINKER:--export-dynamic-symbol=_ZdlPvmSt11align_val_t"
                "LINKER:--export-dynamic-symbol=_ZdaPvmSt11align_val_t")
        endif()
    endforeach()
    get_property(sottocartelle DIRECTORY "${cartella}" PROPERTY SUBDIRECTORIES)
    foreach(sottocartella IN LISTS sottocartelle)
        corvane_programmi_sanitizzati("${sottocartella}" ${ARGN})
    endforeach()
endfunction()
