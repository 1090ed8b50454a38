# Scene walks and scene fixtures: the harness of tools/qhwalk in ctest.

# qh_scene_walk(NAME WALK [RUN_DIR dir] [DEPENDS targets...])
#   ctest scenes.walk.NAME: qhwalk plays WALK on the run folder (default the
#   build's <build>/game) with its own HOME; its shots must equal
#   tests/golden/scenes/<shot>.png (tests/scenes/walks/run_walk.sh).
function(qh_scene_walk name walk)
    cmake_parse_arguments(W "" "RUN_DIR" "DEPENDS" ${ARGN})
    if(NOT W_RUN_DIR)
        set(W_RUN_DIR ${PROJECT_BINARY_DIR}/game)
    endif()
    add_test(NAME scenes.walk.${name}
        COMMAND ${PROJECT_SOURCE_DIR}/tests/scenes/walks/run_walk.sh $<TARGET_FILE:qhwalk> $<TARGET_FILE:pngcmp>
                ${W_RUN_DIR} ${walk} ${PROJECT_SOURCE_DIR}/tests/golden/scenes)
    # The whole game in one process, its threads those of the whole-game runs
    # (tests/game): not labelled "threads" again, a walk takes minutes under
    # the thread sanitizer.
    set_tests_properties(scenes.walk.${name} PROPERTIES TIMEOUT 600
        ENVIRONMENT "QH_WALK_ARTIFACTS=${PROJECT_BINARY_DIR}/test-artifacts/scenes")
endfunction()

# qh_scene_fixture(NAME DIR)
#   The demo data with the scene manifests of DIR laid over data/scenes/
#   (DIR holds ch<N>/, mg/ and ui/ manifests like data/scenes/), made by
#   qhdatagen and packed into <build>/fixtures/scenes/NAME.dat; the run folder
#   <build>/fixtures/scenes/NAME/ holds that pack as its qh.dat and the loose
#   Branding/. The target scene_fixture_NAME makes both.
function(qh_scene_fixture name dir)
    set(out ${PROJECT_BINARY_DIR}/fixtures/scenes)
    set(src ${out}/${name}.src)
    set(tree ${out}/${name}.tree)
    set(run ${out}/${name})
    file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
    file(GLOB_RECURSE fixture_files CONFIGURE_DEPENDS ${dir}/*)
    add_custom_command(OUTPUT ${out}/${name}.dat ${run}/qh.dat
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${src} ${tree} ${run}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/data ${src}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${dir} ${src}/scenes
        COMMAND ${QH_TOOL_qhdatagen} --fontgen ${QH_TOOL_fontgen} --mksnd ${QH_TOOL_qh_mksnd}
                --mkogv ${QH_TOOL_qh_mkogv} ${src} ${tree}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${run}
        COMMAND ${CMAKE_COMMAND} -E rename ${tree}/Branding ${run}/Branding
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${tree}/wallpapers
        COMMAND ${QH_TOOL_qhpack} -o ${out}/${name}.dat --dir ${tree}
        COMMAND ${CMAKE_COMMAND} -E copy ${out}/${name}.dat ${run}/qh.dat
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${src} ${tree}
        DEPENDS ${QH_TOOL_DEPENDS_qhdatagen} ${QH_TOOL_DEPENDS_fontgen} ${QH_TOOL_DEPENDS_qh_mksnd}
                ${QH_TOOL_DEPENDS_qh_mkogv} ${QH_TOOL_DEPENDS_qhpack} ${data_files} ${fixture_files}
        COMMENT "Making the scene fixture ${name}"
        VERBATIM)
    add_custom_target(scene_fixture_${name} ALL DEPENDS ${out}/${name}.dat ${run}/qh.dat)
endfunction()
