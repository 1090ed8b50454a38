# Helper functions for the project's libraries, executables and tests.
#
# The engine's libraries come in the layer order of cmake/layers.txt; each
# names in target_link_libraries exactly the engine libraries its files
# include (tools.LayerRule checks both). An executable links the libraries it
# uses and, through them, everything those need, every archive whole, so that
# objects that only register themselves (element loaders, file-map types,
# the hooks a library installs for the ones below it) are kept.

# qh_unity(target): the target's sources compiled eight to a unit (a file with
# options of its own, such as the device's optimised sources, alone). Their
# file-level names must differ: a helper two files share goes in a header.
function(qh_unity target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC takes a source compiled in a unit for a header and warns of each
    # class whose base or member lives in the source's anonymous namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# qh_engine_library(NAME sources...): one static engine library. Project warnings
# apply; the library joins the list of engine libraries (in layer order).
function(qh_engine_library name)
    set(sources ${ARGN})
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QH_WARNING_FLAGS} ${QH_FUZZ_COVERAGE_FLAGS})
    set_property(GLOBAL APPEND PROPERTY QH_ENGINE_LIBS ${name})
    if(QH_UNITY)
        qh_unity(${name})
    endif()
endfunction()

# qh_engine_closure(OUT libs...): the given engine libraries and every engine
# library they link, directly or not, in layer order.
function(qh_engine_closure out)
    get_property(engine GLOBAL PROPERTY QH_ENGINE_LIBS)
    set(pending ${ARGN})
    set(found "")
    while(pending)
        list(POP_FRONT pending lib)
        if(NOT lib IN_LIST engine)
            message(FATAL_ERROR "qh_engine_closure: ${lib} is not an engine library")
        endif()
        if(lib IN_LIST found)
            continue()
        endif()
        list(APPEND found ${lib})
        get_target_property(links ${lib} LINK_LIBRARIES)
        foreach(link IN LISTS links)
            if(link IN_LIST engine)
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    set(ordered "")
    foreach(lib IN LISTS engine)
        if(lib IN_LIST found)
            list(APPEND ordered ${lib})
        endif()
    endforeach()
    set(${out} ${ordered} PARENT_SCOPE)
endfunction()

# qh_link_modules(TARGET libs...): links the engine libraries and all they
# need into TARGET as whole archives. ALL stands for every engine library,
# also those declared after the call (the minigames above the game): that
# link is made once the top directory has been read.
function(qh_link_modules target)
    set(wanted ${ARGN})
    if(wanted STREQUAL "ALL")
        # A deferred call reads its variables when it runs: the name goes in now.
        cmake_language(EVAL CODE
            "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL qh_link_all_modules [[${target}]])")
        return()
    endif()
    qh_engine_closure(libs ${wanted})
    if(QH_HOST_TOOLS_ONLY)
        # The data tools register nothing by their statics: what they call
        # is all they take (the host build leaves out what they never call).
        target_link_libraries(${target} PRIVATE ${libs})
        return()
    endif()
    set(files "")
    foreach(lib IN LISTS libs)
        list(APPEND files "$<TARGET_FILE:${lib}>")
    endforeach()
    target_link_libraries(${target} PRIVATE
        "-Wl,--whole-archive" ${files} "-Wl,--no-whole-archive" ${libs})
endfunction()

function(qh_link_all_modules target)
    get_property(libs GLOBAL PROPERTY QH_ENGINE_LIBS)
    qh_link_modules(${target} ${libs})
endfunction()

# qh_executable(NAME [MODULES libs...] SOURCES sources...): a project
# executable linked with the engine libraries it uses (and what they need);
# without MODULES, with the whole engine (the game and the tools that need
# all of it).
function(qh_executable name)
    cmake_parse_arguments(E "" "" "MODULES;SOURCES" ${ARGN})
    if(NOT E_MODULES)
        set(E_MODULES ALL)
    endif()
    add_executable(${name} ${E_SOURCES} ${E_UNPARSED_ARGUMENTS})
    target_compile_options(${name} PRIVATE ${QH_WARNING_FLAGS})
    qh_link_modules(${name} ${E_MODULES})
endfunction()

# qh_threads_needs(targets...): the targets (test programs, the programs and
# data they run) that the tests labelled "threads" need. ./fuzz.sh --tsan
# builds only these (the target qh_threads_tests) and runs those tests.
function(qh_threads_needs)
    set_property(GLOBAL APPEND PROPERTY QH_THREADS_TARGETS ${ARGN})
endfunction()

# qh_threads_target(): the target qh_threads_tests over what qh_threads_needs
# named; called once every folder has been read.
function(qh_threads_target)
    get_property(needs GLOBAL PROPERTY QH_THREADS_TARGETS)
    list(REMOVE_DUPLICATES needs)
    add_custom_target(qh_threads_tests)
    if(needs)
        add_dependencies(qh_threads_tests ${needs})
    endif()
endfunction()

# The headers every test program precompiles (qh_test_dir).
set(QH_TEST_PCH <gtest/gtest.h> <string> <vector> <map> <memory> <functional>)

# The shared test sources that qh_test_dir adds by the libraries a test
# links, each compiled once for every test executable.
function(qh_test_common_objects)
    foreach(pair qh_test_one_band:OneBand qh_test_record_stand_ins:RecordStandIns qh_test_trace_audio:TraceAudioCalls)
        string(REPLACE ":" ";" pair ${pair})
        list(GET pair 0 target)
        list(GET pair 1 file)
        add_library(${target} OBJECT ${PROJECT_SOURCE_DIR}/tests/common/${file}.cpp)
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
        target_compile_options(${target} PRIVATE ${QH_WARNING_FLAGS})
    endforeach()
    # The precompiled GoogleTest and standard headers of every test program
    # without a fixture header of its own: made once, not once a program.
    # These headers read none of the programs' own definitions (the paths of
    # the tools they run), so one compile of them serves every program.
    add_library(qh_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    target_compile_options(qh_test_pch PRIVATE ${QH_WARNING_FLAGS})
    # Linked as the programs are (the platform layer's flags, such as the
    # window library's, reach the standard headers): GCC takes a precompiled
    # header only where they match.
    target_link_libraries(qh_test_pch PRIVATE qh_platform GTest::gtest GTest::gmock)
    target_compile_definitions(qh_test_pch PRIVATE
        QH_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QH_BINARY_DIR="${PROJECT_BINARY_DIR}")
    target_precompile_headers(qh_test_pch PRIVATE ${QH_TEST_PCH})
endfunction()

# qh_test_dir(PREFIX prefix NAME exe MODULE lib SOURCES ... [LIBS ...]
#             [THREADS filter] [PCH headers...]): one GoogleTest executable for a tests/ folder;
# test names read <prefix>.Suite.Case. It links its module and what the
# module needs, and nothing above (MODULE ALL: the whole-game tests). The
# tests that THREADS names (a --gtest_filter pattern: Suite.Case, Suite.*,
# joined by ':') start threads and carry the ctest label "threads"; THREADS
# ALL labels every test of the executable. Devices draw in one band unless a
# test sets their count (tests/common/OneBand.cpp): drawing alone starts no
# thread. PCH: headers every source of the folder includes (its fixture),
# read once for the program.
function(qh_test_dir)
    cmake_parse_arguments(T "" "PREFIX;NAME;MODULE;THREADS" "SOURCES;LIBS;PROPERTIES;PCH" ${ARGN})
    if(NOT T_MODULE)
        message(FATAL_ERROR "qh_test_dir(${T_NAME}): MODULE is required")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_compile_options(${T_NAME} PRIVATE ${QH_WARNING_FLAGS})
    # A test source spends most of its compile time reading GoogleTest and
    # the standard headers (and its folder's fixture): read once per program.
    if(T_PCH)
        target_precompile_headers(${T_NAME} PRIVATE ${QH_TEST_PCH} ${T_PCH})
    else()
        target_precompile_headers(${T_NAME} REUSE_FROM qh_test_pch)
    endif()
    # The rest of a test source's compile is mostly the same templates
    # (GoogleTest's assertions, the standard containers) instantiated again
    # in every file: compiled eight files to a unit, a test program builds in
    # a third of the time.
    qh_unity(${T_NAME})
    qh_link_modules(${T_NAME} ${T_MODULE})
    # The engine libraries the test links decide its shared test sources.
    if(T_MODULE STREQUAL "ALL")
        set(closure qh_core qh_platform qh_audio)
    else()
        qh_engine_closure(closure ${T_MODULE})
    endif()
    # Devices draw in one band unless a test sets the count (no band threads).
    if(qh_platform IN_LIST closure)
        target_sources(${T_NAME} PRIVATE $<TARGET_OBJECTS:qh_test_one_band>)
    endif()
    # Tests record the calls made to placeholder services (core/StandIn.h) ...
    if(qh_core IN_LIST closure)
        target_sources(${T_NAME} PRIVATE $<TARGET_OBJECTS:qh_test_record_stand_ins>)
    endif()
    # ... and the calls made into the audio library, in the same record.
    if(qh_audio IN_LIST closure)
        target_sources(${T_NAME} PRIVATE $<TARGET_OBJECTS:qh_test_trace_audio>)
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${T_NAME} PRIVATE
        QH_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QH_BINARY_DIR="${PROJECT_BINARY_DIR}")
    include(GoogleTest)
    if(T_THREADS OR "threads" IN_LIST T_PROPERTIES)
        qh_threads_needs(${T_NAME})
    endif()
    # The tests that start threads keep a process each: the thread
    # sanitizer's run of them (./fuzz.sh --tsan) sees one test at a time.
    if(T_THREADS STREQUAL "ALL" OR "threads" IN_LIST T_PROPERTIES)
        gtest_discover_tests(${T_NAME}
            TEST_PREFIX "${T_PREFIX}."
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            DISCOVERY_TIMEOUT 60
            PROPERTIES ${T_PROPERTIES} LABELS threads)
    elseif(T_THREADS)
        qh_test_suites(${T_NAME} "${T_PREFIX}." "-${T_THREADS}" ${T_PROPERTIES})
        gtest_discover_tests(${T_NAME}
            TEST_PREFIX "${T_PREFIX}."
            TEST_FILTER "${T_THREADS}"
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            DISCOVERY_TIMEOUT 60
            PROPERTIES ${T_PROPERTIES} LABELS threads)
    else()
        qh_test_suites(${T_NAME} "${T_PREFIX}." "" ${T_PROPERTIES})
    endif()
endfunction()

# qh_test_suites(target prefix filter properties...): one ctest per test
# suite of the program (cmake/QhTestSuites.cmake writes them after each
# link), named <prefix><Suite>, running the suite's tests that the gtest
# filter keeps in one process. A test program's start (the sanitizers'
# set-up, their leak scan of the program's data at exit) costs about as much
# as a small test: started once a suite, not once a test. The tests that
# start threads keep a ctest, and a process, each (qh_test_dir).
function(qh_test_suites target prefix filter)
    set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        BYPRODUCTS ${tests_file}
        COMMAND ${CMAKE_COMMAND}
            -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "TEST_PREFIX=${prefix}"
            -D "TEST_FILTER=${filter}"
            -D "TEST_PROPERTIES=${ARGN}"
            -D "TEST_DISCOVERY_TIMEOUT=60"
            -D "CTEST_FILE=${tests_file}"
            -P ${PROJECT_SOURCE_DIR}/cmake/QhTestSuites.cmake
        VERBATIM)
    file(WRITE ${include_file}
        "if(EXISTS \"${tests_file}\")\n"
        "  include(\"${tests_file}\")\n"
        "else()\n"
        "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# qh_write_layer_links(FILE): one line per engine library, the library and
# then the engine libraries it links directly; the layer check reads it.
function(qh_write_layer_links file)
    get_property(engine GLOBAL PROPERTY QH_ENGINE_LIBS)
    set(text "")
    foreach(lib IN LISTS engine)
        get_target_property(links ${lib} LINK_LIBRARIES)
        set(line ${lib})
        foreach(link IN LISTS links)
            if(link IN_LIST engine)
                string(APPEND line " ${link}")
            endif()
        endforeach()
        string(APPEND text "${line}\n")
    endforeach()
    file(WRITE ${file} "${text}")
endfunction()
