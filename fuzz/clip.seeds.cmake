# The clips of the animation tests, written by clipwrite.py on their skeletons
# (which skeletonwrite.py writes beside the seed folder first, a step of their
# own).
set(clip_sources ${PROJECT_SOURCE_DIR}/tests/fixtures/animation)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/clip_skeletons)
foreach(clip_pair "one_key;two" "three_keys;twenty" "unknown_channel;two")
    list(GET clip_pair 0 clip_seed)
    list(GET clip_pair 1 clip_skeleton_name)
    set(clip_skeleton ${CMAKE_CURRENT_BINARY_DIR}/clip_skeletons/${clip_seed}.skeleton)
    varnok_fuzz_seeds(clip OUTPUTS ${clip_skeleton}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/skeletonwrite.py
                ${clip_sources}/${clip_skeleton_name}.skeleton ${clip_skeleton}
        DEPENDS ${PROJECT_SOURCE_DIR}/tools/skeletonwrite.py
                ${clip_sources}/${clip_skeleton_name}.skeleton)
    varnok_fuzz_seeds(clip OUTPUTS ${FUZZ_SEEDS}/${clip_seed}.clip
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/clipwrite.py
                ${clip_sources}/${clip_seed}.clip ${clip_skeleton} ${FUZZ_SEEDS}/${clip_seed}.clip
        DEPENDS ${PROJECT_SOURCE_DIR}/tools/clipwrite.py ${clip_sources}/${clip_seed}.clip
                ${clip_skeleton})
    # The clip's step waits for its skeleton's, which alone writes the file.
    get_property(clip_step TARGET fuzz_seeds_clip PROPERTY VARNOK_SEED_STEPS)
    math(EXPR skeleton_step "${clip_step} - 1")
    add_dependencies(fuzz_seeds_clip_${clip_step} fuzz_seeds_clip_${skeleton_step})
endforeach()
