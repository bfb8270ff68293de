# Packages written by rpkwrite from the manifests of sources/package/, and the
# demo's own system.rpk and frontend.rpk as scriptpack builds them.
file(GLOB manifests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sources/package/*.manifest)
set(packages)
foreach(manifest IN LISTS manifests)
    get_filename_component(stem ${manifest} NAME_WE)
    list(APPEND packages ${FUZZ_SEEDS}/${stem}.rpk)
    varnok_fuzz_seeds(package OUTPUTS ${FUZZ_SEEDS}/${stem}.rpk
        COMMAND rpkwrite ${manifest} ${FUZZ_SEEDS}/${stem}.rpk
        DEPENDS rpkwrite ${manifest})
endforeach()
varnok_fuzz_seeds(package OUTPUTS ${FUZZ_SEEDS}/system.rpk ${FUZZ_SEEDS}/frontend.rpk
    COMMAND ${CMAKE_COMMAND} -E copy ${VARNOK_DATA_DIR}/system.rpk ${VARNOK_DATA_DIR}/frontend.rpk
            ${FUZZ_SEEDS}
    DEPENDS system_package ${VARNOK_DATA_DIR}/system.rpk)
