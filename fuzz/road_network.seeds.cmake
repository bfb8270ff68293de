# Road networks written by roadnetwrite from the route and loader test
# descriptions.
file(GLOB descriptions CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/traffic/roads/*.roads)
foreach(description IN LISTS descriptions)
    get_filename_component(stem ${description} NAME_WE)
    varnok_fuzz_seeds(road_network OUTPUTS ${FUZZ_SEEDS}/${stem}.bin
        COMMAND roadnetwrite ${description} ${FUZZ_SEEDS}/${stem}.bin
        DEPENDS roadnetwrite ${description})
endforeach()
