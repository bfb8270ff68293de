# Multi-level texture files written by texwrite from the texture fixtures'
# sources.
file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/textures/*.ptx.src)
foreach(source IN LISTS sources)
    get_filename_component(stem ${source} NAME_WE)
    varnok_fuzz_seeds(texture_levels OUTPUTS ${FUZZ_SEEDS}/${stem}.ptx
        COMMAND texwrite ${source} ${FUZZ_SEEDS}/${stem}.ptx
        DEPENDS texwrite ${source})
endforeach()
