# Mesh files written by meshwrite from the mesh fixtures' sources.
file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/meshes/*.src)
foreach(source IN LISTS sources)
    get_filename_component(stem ${source} NAME_WE)
    varnok_fuzz_seeds(mesh OUTPUTS ${FUZZ_SEEDS}/${stem}.msh
        COMMAND meshwrite ${source} ${FUZZ_SEEDS}/${stem}.msh
        DEPENDS meshwrite ${source})
endforeach()
