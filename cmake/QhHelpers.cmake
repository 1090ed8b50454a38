# Helper functions for the project's libraries, executables and tests.

# qh_engine_library(NAME sources...): one static engine library. Project warnings
# apply; the library joins the list that qh_link_engine links whole.
function(qh_engine_library name)
    set(sources ${ARGN})
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QH_WARNING_FLAGS})
    set_property(GLOBAL APPEND PROPERTY QH_ENGINE_LIBS ${name})
endfunction()

# qh_link_engine(TARGET): links every engine library into TARGET as whole archives,
# so objects that only register themselves (element loaders, file-map types)
# are kept, whatever the order of the libraries' mutual references.
function(qh_link_engine target)
    get_property(libs GLOBAL PROPERTY QH_ENGINE_LIBS)
    set(files "")
    foreach(lib IN LISTS libs)
        list(APPEND files "$<TARGET_FILE:${lib}>")
    endforeach()
    target_link_libraries(${target} PRIVATE
        "-Wl,--whole-archive" ${files} "-Wl,--no-whole-archive" ${libs})
endfunction()

# qh_executable(NAME sources...): a project executable linked with the whole engine.
function(qh_executable name)
    add_executable(${name} ${ARGN})
    target_compile_options(${name} PRIVATE ${QH_WARNING_FLAGS})
    qh_link_engine(${name})
endfunction()

# qh_test_dir(PREFIX prefix NAME exe SOURCES ... [LIBS ...]): one GoogleTest
# executable for a tests/ folder; test names read <prefix>.Suite.Case.
function(qh_test_dir)
    cmake_parse_arguments(T "" "PREFIX;NAME" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/common/RecordStandIns.cpp)
    target_compile_options(${T_NAME} PRIVATE ${QH_WARNING_FLAGS})
    qh_link_engine(${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${T_NAME} PRIVATE
        QH_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QH_BINARY_DIR="${PROJECT_BINARY_DIR}")
    include(GoogleTest)
    gtest_discover_tests(${T_NAME}
        TEST_PREFIX "${T_PREFIX}."
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${T_PROPERTIES})
endfunction()
