# The data tools that run at build time (the demo data, the fixtures, the
# seeds), built optimised and without sanitizers in every build folder.
#
# A sanitizer or Debug build runs them many times slower than they need to
# run (the demo data: 48 s against 15 s), for bytes that are the same. Such a
# build makes them in a sub-build of this source tree, Release and without
# sanitizers (QH_HOST_TOOLS_ONLY: only the data tools and the libraries they
# link), in QH_HOST_TOOLS_DIR (default <build>/host-tools). The build's own
# copies of the tools are still built: the tools' tests run those, so the
# sanitizers check the tools' code there. An optimised build without
# sanitizers runs its own copies.
#
# Build folders may share one QH_HOST_TOOLS_DIR (./test.sh, ./fuzz.sh): its
# steps take a lock, so builds running at once take their turns.
#
# For each data tool T, after qh_host_tools_setup():
#   QH_TOOL_<T>          the program to run, as a COMMAND or an argument
#   QH_TOOL_DEPENDS_<T>  what a custom command that runs it DEPENDS on
set(QH_DATA_TOOLS qhpack qhxmlb fontgen utf16le respixels qh_mksnd qh_mkogv qhdatagen)

option(QH_HOST_TOOLS_ONLY "Build only the data tools (the host-tools sub-build)" OFF)
mark_as_advanced(QH_HOST_TOOLS_ONLY)
set(QH_HOST_TOOLS_DIR "" CACHE PATH "Where the optimised data tools are built (default <build>/host-tools)")

function(qh_host_tools_setup)
    set(own OFF)
    if(QH_HOST_TOOLS_ONLY OR (NOT QH_SANITIZE AND NOT QH_FUZZ
                              AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"))
        set(own ON)
    endif()
    if(own)
        foreach(tool IN LISTS QH_DATA_TOOLS)
            set(QH_TOOL_${tool} $<TARGET_FILE:${tool}> PARENT_SCOPE)
            set(QH_TOOL_DEPENDS_${tool} ${tool} PARENT_SCOPE)
        endforeach()
        return()
    endif()

    set(dir ${QH_HOST_TOOLS_DIR})
    if(NOT dir)
        set(dir ${PROJECT_BINARY_DIR}/host-tools)
    endif()
    # Every data tool lands in <dir>/tools (tools/CMakeLists.txt and its folders).
    set(programs "")
    foreach(tool IN LISTS QH_DATA_TOOLS)
        list(APPEND programs ${dir}/tools/${tool})
    endforeach()
    find_program(QH_FLOCK flock REQUIRED)
    if(CMAKE_GENERATOR MATCHES "Make")
        # $(MAKE): the sub-build takes its jobs from this build's -j.
        set(build $(MAKE) -C <BINARY_DIR>)
    else()
        set(build ${CMAKE_COMMAND} --build <BINARY_DIR>)
    endif()
    include(ExternalProject)
    # Optimised at -O2, not Release's -O3: the tools run for seconds in a
    # build, while -O3 made their compile a third longer.
    ExternalProject_Add(qh_host_tools
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${dir}
        STAMP_DIR ${PROJECT_BINARY_DIR}/host-tools-stamp
        TMP_DIR ${PROJECT_BINARY_DIR}/host-tools-stamp/tmp
        CONFIGURE_COMMAND ${QH_FLOCK} ${dir}/host-tools.lock ${CMAKE_COMMAND}
            -DSOURCE=<SOURCE_DIR> -DBINARY=<BINARY_DIR> -DGENERATOR=${CMAKE_GENERATOR}
            "-DARGS=-DQH_HOST_TOOLS_ONLY=ON|-DCMAKE_BUILD_TYPE=Release|-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG|-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG|-DQH_SANITIZE=|-DQH_FUZZ=OFF|-DQH_WITH_SDL=OFF|-DQH_WITH_CURL=OFF|-DQH_LINKER=${QH_LINKER}"
            -P ${PROJECT_SOURCE_DIR}/cmake/QhHostToolsConfigure.cmake
        BUILD_COMMAND ${QH_FLOCK} ${dir}/host-tools.lock ${build}
        INSTALL_COMMAND ""
        # The sub-build knows when its tools are out of date: it is asked every time.
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${programs}
        USES_TERMINAL_BUILD OFF)
    foreach(tool IN LISTS QH_DATA_TOOLS)
        set(QH_TOOL_${tool} ${dir}/tools/${tool} PARENT_SCOPE)
        set(QH_TOOL_DEPENDS_${tool} ${dir}/tools/${tool} qh_host_tools PARENT_SCOPE)
    endforeach()
endfunction()
