# JPEG streams of our own encoder: the first frames of filmwrite's MJPEG films
# of the test recipes (colour, a pattern at an odd size).
foreach(recipe red_blue quadrants long)
    set(source ${PROJECT_SOURCE_DIR}/tests/fixtures/films/${recipe}.recipe)
    varnok_fuzz_seeds(jpeg OUTPUTS ${FUZZ_SEEDS}/${recipe}.jpg
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/jpeg_frame.py
                $<TARGET_FILE:filmwrite> ${source} ${FUZZ_SEEDS}/${recipe}.jpg
        DEPENDS filmwrite ${source} ${CMAKE_CURRENT_SOURCE_DIR}/jpeg_frame.py)
endforeach()
