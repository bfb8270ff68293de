# The clips of the animation tests, written by clipwrite.py on their skeletons
# (which skeletonwrite.py writes beside the seed folder first).
set(clip_sources ${PROJECT_SOURCE_DIR}/tests/fixtures/animation)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/clip_skeletons)
foreach(clip_pair "one_key;two" "three_keys;twenty" "unknown_channel;two")
    list(GET clip_pair 0 clip_seed)
    list(GET clip_pair 1 clip_skeleton_name)
    set(clip_skeleton ${CMAKE_CURRENT_BINARY_DIR}/clip_skeletons/${clip_seed}.skeleton)
    varnok_fuzz_seeds(clip OUTPUTS ${FUZZ_SEEDS}/${clip_seed}.clip ${clip_skeleton}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/skeletonwrite.py
                ${clip_sources}/${clip_skeleton_name}.skeleton ${clip_skeleton}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/clipwrite.py
                ${clip_sources}/${clip_seed}.clip ${clip_skeleton} ${FUZZ_SEEDS}/${clip_seed}.clip
        DEPENDS ${PROJECT_SOURCE_DIR}/tools/skeletonwrite.py
                ${PROJECT_SOURCE_DIR}/tools/clipwrite.py
                ${clip_sources}/${clip_seed}.clip ${clip_sources}/${clip_skeleton_name}.skeleton)
endforeach()
