# The sound fixtures of the test suite, written by their generator.
set(wav_seeds)
foreach(seed tone stereo8 list empty text riff_avi no_data cut)
    list(APPEND wav_seeds ${FUZZ_SEEDS}/${seed}.wav)
endforeach()
varnok_fuzz_seeds(wav OUTPUTS ${wav_seeds}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/fixtures/make_wav.py ${FUZZ_SEEDS}
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/make_wav.py)
