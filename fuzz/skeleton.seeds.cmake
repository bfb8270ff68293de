# The skeletons of the animation tests, written by skeletonwrite.py.
foreach(skeleton_seed one two twenty)
    set(skeleton_source ${PROJECT_SOURCE_DIR}/tests/fixtures/animation/${skeleton_seed}.skeleton)
    varnok_fuzz_seeds(skeleton OUTPUTS ${FUZZ_SEEDS}/${skeleton_seed}.skeleton
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/skeletonwrite.py
                ${skeleton_source} ${FUZZ_SEEDS}/${skeleton_seed}.skeleton
        DEPENDS ${PROJECT_SOURCE_DIR}/tools/skeletonwrite.py ${skeleton_source})
endforeach()
