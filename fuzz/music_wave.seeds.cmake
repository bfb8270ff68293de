# The sound fixtures of the test suite, written by their generator.
set(music_wave_seeds)
foreach(seed music cds float tone list riff_avi no_data cut)
    list(APPEND music_wave_seeds ${FUZZ_SEEDS}/${seed}.wav)
endforeach()
varnok_fuzz_seeds(music_wave OUTPUTS ${music_wave_seeds}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/fixtures/make_wav.py ${FUZZ_SEEDS}
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/make_wav.py)
