# The part descriptors of the vehicle tests.
file(GLOB part_descriptor_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/vehicles/*.cfg)
set(part_descriptor_seeds)
foreach(seed IN LISTS part_descriptor_files)
    get_filename_component(seed_name ${seed} NAME)
    list(APPEND part_descriptor_seeds ${FUZZ_SEEDS}/${seed_name})
endforeach()
varnok_fuzz_seeds(part_descriptor OUTPUTS ${part_descriptor_seeds}
    COMMAND ${CMAKE_COMMAND} -E copy ${part_descriptor_files} ${FUZZ_SEEDS}
    DEPENDS ${part_descriptor_files})
