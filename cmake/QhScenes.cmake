# Scene walks and scene fixtures: the harness of tools/qhwalk in ctest.

# qh_scene_walk(NAME WALK [RUN_DIR dir] [DEPENDS targets...] [ARGS qhwalk-options...]
#               [TIMEOUT seconds] [COST n] [NO_SHOTS] [DRAW_EVERY_FRAME] [LABELS labels...])
#   ctest scenes.walk.NAME: qhwalk plays WALK on the run folder (default the
#   build's <build>/game) with its own HOME and the options ARGS, drawing
#   only the frames its shots take (--no-raster: the same log and shots,
#   scenes.walk.fixture_porch.no_raster checks it; drawing every frame was
#   most of a walk's time) unless DRAW_EVERY_FRAME; its shots
#   must equal tests/golden/scenes/<shot>.png (tests/scenes/walks/run_walk.sh),
#   unless NO_SHOTS: then none is taken (a walk made of others, whose shots
#   their own tests compare). TIMEOUT defaults to 600 s. COST (ctest's
#   COST: a larger one starts earlier) for the long walks, which ctest on a
#   fresh build has no timings of.
function(qh_scene_walk name walk)
    cmake_parse_arguments(W "NO_SHOTS;DRAW_EVERY_FRAME" "RUN_DIR;TIMEOUT;COST" "DEPENDS;ARGS;LABELS" ${ARGN})
    if(NOT W_RUN_DIR)
        set(W_RUN_DIR ${PROJECT_BINARY_DIR}/game)
    endif()
    if(NOT W_TIMEOUT)
        set(W_TIMEOUT 600)
    endif()
    if(NOT W_DRAW_EVERY_FRAME AND NOT "--no-raster" IN_LIST W_ARGS)
        list(PREPEND W_ARGS --no-raster)
    endif()
    set(golden ${PROJECT_SOURCE_DIR}/tests/golden/scenes)
    if(W_NO_SHOTS)
        set(golden none)
    endif()
    add_test(NAME scenes.walk.${name}
        COMMAND ${PROJECT_SOURCE_DIR}/tests/scenes/walks/run_walk.sh $<TARGET_FILE:qhwalk> $<TARGET_FILE:pngcmp>
                ${W_RUN_DIR} ${walk} ${golden} ${W_ARGS})
    # The whole game in one process, its threads those of the whole-game runs
    # (tests/game): not labelled "threads" again, a walk takes minutes under
    # the thread sanitizer.
    set_tests_properties(scenes.walk.${name} PROPERTIES TIMEOUT ${W_TIMEOUT}
        ENVIRONMENT "QH_WALK_ARTIFACTS=${PROJECT_BINARY_DIR}/test-artifacts/scenes")
    if(W_LABELS)
        set_tests_properties(scenes.walk.${name} PROPERTIES LABELS "${W_LABELS}")
    endif()
    if(W_COST)
        set_tests_properties(scenes.walk.${name} PROPERTIES COST ${W_COST})
    endif()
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
