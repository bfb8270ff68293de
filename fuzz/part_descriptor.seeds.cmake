# The part descriptors of the vehicle tests.
file(GLOB part_descriptor_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/vehicles/*.cfg)
varnok_fuzz_seed_copies(part_descriptor ${part_descriptor_files})
