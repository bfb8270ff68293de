# The skeletons of the animation tests, written by skeletonwrite.py.
foreach(name one two twenty)
    set(source ${PROJECT_SOURCE_DIR}/tests/fixtures/animation/${name}.skeleton)
    varnok_fuzz_seeds(skeleton OUTPUTS ${FUZZ_SEEDS}/${name}.skeleton
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/skeletonwrite.py
                ${source} ${FUZZ_SEEDS}/${name}.skeleton
        DEPENDS ${PROJECT_SOURCE_DIR}/tools/skeletonwrite.py ${source})
endforeach()
