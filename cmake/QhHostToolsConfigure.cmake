# The configure step of the host-tools sub-build (cmake/QhHostTools.cmake),
# run with cmake -P: SOURCE, BINARY, GENERATOR and ARGS (cmake's arguments,
# separated by "|") given.
# A folder first configured with another generator is configured afresh
# (CMake keeps a folder's first generator).
if(EXISTS ${BINARY}/CMakeCache.txt)
    file(STRINGS ${BINARY}/CMakeCache.txt generator REGEX "^CMAKE_GENERATOR:INTERNAL=")
    if(NOT generator STREQUAL "CMAKE_GENERATOR:INTERNAL=${GENERATOR}")
        file(REMOVE ${BINARY}/CMakeCache.txt)
        file(REMOVE_RECURSE ${BINARY}/CMakeFiles)
    endif()
endif()
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} ${ARGS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring the host tools in ${BINARY} failed")
endif()
