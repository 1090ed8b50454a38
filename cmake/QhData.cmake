# Build-time data: packs made with qhpack and binary documents made with qhxmlb.
# Both functions add a custom command producing OUTPUT; make it part of a
# target (add_custom_target(... DEPENDS <outputs>)) to have it built.

# qh_pack(OUTPUT out [CODE] [APPEND_TO exe] FILES NAME=FILE...)
# qh_pack(OUTPUT out [CODE] [APPEND_TO exe] DIR folder [STAMP file])
#   NAME is the path inside the pack (stored lower-cased, '/' separators).
#   DIR packs every file under the folder under its relative path; the folder
#   is globbed when CMake runs, so re-run CMake after adding files. With
#   STAMP the folder is a build step's output, made whole and then the stamp
#   touched: the pack depends on the stamp alone and nothing is globbed (the
#   files of a folder made during the build are no inputs CMake could list).
function(qh_pack)
    cmake_parse_arguments(P "CODE" "OUTPUT;APPEND_TO;DIR;STAMP" "FILES" ${ARGN})
    if(NOT P_OUTPUT)
        message(FATAL_ERROR "qh_pack: OUTPUT is required")
    endif()
    if((P_DIR AND P_FILES) OR (NOT P_DIR AND NOT P_FILES))
        message(FATAL_ERROR "qh_pack: give either FILES or DIR")
    endif()
    set(args -o ${P_OUTPUT})
    set(deps "")
    if(P_CODE)
        list(APPEND args --code)
    endif()
    if(P_APPEND_TO)
        list(APPEND args --append-to ${P_APPEND_TO})
        list(APPEND deps ${P_APPEND_TO})
    endif()
    if(P_DIR)
        list(APPEND args --dir ${P_DIR})
        if(P_STAMP)
            list(APPEND deps ${P_STAMP})
        else()
            file(GLOB_RECURSE dir_files CONFIGURE_DEPENDS ${P_DIR}/*)
            list(APPEND deps ${dir_files})
        endif()
    else()
        foreach(pair IN LISTS P_FILES)
            string(FIND "${pair}" "=" eq)
            if(eq LESS 1)
                message(FATAL_ERROR "qh_pack: expected NAME=FILE, got '${pair}'")
            endif()
            math(EXPR from "${eq} + 1")
            string(SUBSTRING "${pair}" ${from} -1 source)
            list(APPEND deps ${source})
            list(APPEND args ${pair})
        endforeach()
    endif()
    get_filename_component(out_dir ${P_OUTPUT} DIRECTORY)
    add_custom_command(OUTPUT ${P_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND ${QH_TOOL_qhpack} ${args}
        DEPENDS ${QH_TOOL_DEPENDS_qhpack} ${deps}
        COMMENT "Packing ${P_OUTPUT}"
        VERBATIM)
endfunction()

# qh_xmlb(OUTPUT out INPUT file.xml [TYPES table])
#   TYPES defaults to tools/xmlb-types.txt.
function(qh_xmlb)
    cmake_parse_arguments(X "" "OUTPUT;INPUT;TYPES" "" ${ARGN})
    if(NOT X_OUTPUT OR NOT X_INPUT)
        message(FATAL_ERROR "qh_xmlb: OUTPUT and INPUT are required")
    endif()
    if(NOT X_TYPES)
        set(X_TYPES ${PROJECT_SOURCE_DIR}/tools/xmlb-types.txt)
    endif()
    get_filename_component(out_dir ${X_OUTPUT} DIRECTORY)
    add_custom_command(OUTPUT ${X_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND ${QH_TOOL_qhxmlb} --types ${X_TYPES} ${X_INPUT} ${X_OUTPUT}
        DEPENDS ${QH_TOOL_DEPENDS_qhxmlb} ${X_INPUT} ${X_TYPES}
        COMMENT "Writing ${X_OUTPUT}"
        VERBATIM)
endfunction()
