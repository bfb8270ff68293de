# The object descriptors of the world type tests and the cfg seeds.
file(GLOB object_descriptor_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/world_types/*.cfg
     ${PROJECT_SOURCE_DIR}/fuzz/seeds/cfg/*.cfg)
varnok_fuzz_seed_copies(object_descriptor ${object_descriptor_files})
