# The clips of the animation tests, written by clipwrite.py on their skeletons
# (which skeletonwrite.py writes beside the seed folder first).
set(clip_sources ${PROJECT_SOURCE_DIR}/tests/fixtures/animation)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/clip_skeletons)
foreach(clip "one_key;two" "three_keys;twenty" "unknown_channel;two")
    list(GET clip 0 name)
    list(GET clip 1 skeleton_name)
    set(skeleton ${CMAKE_CURRENT_BINARY_DIR}/clip_skeletons/${name}.skeleton)
    varnok_fuzz_seeds(clip OUTPUTS ${FUZZ_SEEDS}/${name}.clip ${skeleton}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/skeletonwrite.py
                ${clip_sources}/${skeleton_name}.skeleton ${skeleton}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/clipwrite.py
                ${clip_sources}/${name}.clip ${skeleton} ${FUZZ_SEEDS}/${name}.clip
        DEPENDS ${PROJECT_SOURCE_DIR}/tools/skeletonwrite.py
                ${PROJECT_SOURCE_DIR}/tools/clipwrite.py
                ${clip_sources}/${name}.clip ${clip_sources}/${skeleton_name}.skeleton)
endforeach()
