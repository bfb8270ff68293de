# Walk network texts written by walkwrite from the pedestrian tests'
# descriptions, one "key;text" line a network.
file(GLOB descriptions CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/traffic/walks/*.walks)
foreach(description IN LISTS descriptions)
    get_filename_component(stem ${description} NAME_WE)
    varnok_fuzz_seeds(walk_network OUTPUTS ${FUZZ_SEEDS}/${stem}.txt
        COMMAND walkwrite ${description} ${FUZZ_SEEDS}/${stem}.txt
        DEPENDS walkwrite ${description})
endforeach()
