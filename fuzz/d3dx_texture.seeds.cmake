# The image files of the texture loader's tests (every format and kind the
# readers take), written by the fixture generator, which this tree builds
# from the test fixtures' sources.
if(NOT TARGET image_fixture_files)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    add_executable(image_fixture_files
        ${PROJECT_SOURCE_DIR}/tests/fixtures/image_fixture_files.cpp
        ${PROJECT_SOURCE_DIR}/tests/fixtures/image_writers.cpp)
    target_include_directories(image_fixture_files PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(image_fixture_files PRIVATE PNG::PNG JPEG::JPEG)
endif()
set(d3dx_texture_seeds)
foreach(seed png_grey png_rgb png_rgba png_palette jpeg_grey jpeg_rgb tga_2_24 tga_2_24_top
        tga_2_32 tga_2_32_top tga_10_24 tga_10_24_top tga_10_32 tga_10_32_top bmp_24 bmp_24_top
        bmp_32 bmp_32_top)
    list(APPEND d3dx_texture_seeds ${FUZZ_SEEDS}/${seed}.img)
endforeach()
varnok_fuzz_seeds(d3dx_texture OUTPUTS ${d3dx_texture_seeds}
    COMMAND image_fixture_files ${FUZZ_SEEDS}
    DEPENDS image_fixture_files)
