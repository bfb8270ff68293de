# Save files written by savewrite from the manifests of sources/save_file/.
file(GLOB manifests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sources/save_file/*.manifest)
foreach(manifest IN LISTS manifests)
    get_filename_component(stem ${manifest} NAME_WE)
    varnok_fuzz_seeds(save_file OUTPUTS ${FUZZ_SEEDS}/${stem}.sav
        COMMAND savewrite ${manifest} ${FUZZ_SEEDS}/${stem}.sav
        DEPENDS savewrite ${manifest})
endforeach()
