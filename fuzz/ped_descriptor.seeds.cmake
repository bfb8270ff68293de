# The descriptors of the world type tests (the pedestrian's among them).
file(GLOB ped_descriptor_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/world_types/*.cfg)
varnok_fuzz_seed_copies(ped_descriptor ${ped_descriptor_files})
