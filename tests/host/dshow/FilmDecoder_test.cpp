#include "host/dshow/FilmDecoder.h"

#include "tests/support/WorkFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string film(const char* name) {
    return std::string(VARNOK_FIXTURE_DIR) + "/films/" + name;
}

// The channel values of a pixel, each within the loss of a JPEG frame.
void expect_colour(std::uint32_t pixel, std::uint32_t want, int tolerance, const char* what) {
    for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF),
                    static_cast<int>((want >> shift) & 0xFF), tolerance)
            << what << std::hex << " 0x" << pixel << " for 0x" << want;
    }
    EXPECT_EQ(pixel >> 24, 0xFFu) << what;
}

std::vector<FilmPicture> all_pictures(FilmDecoder* decoder, int width, int height) {
    std::vector<FilmPicture> pictures;
    FilmPicture picture;
    while (pictures.size() < 1000 && decoder->next(width, height, &picture)) {
        pictures.push_back(picture);
    }
    return pictures;
}

struct Form {
    const char* name;
    int tolerance;
};

const Form kForms[] = {{"", 0}, {"_mjpeg", 8}};

} // namespace

// Both forms of the writer: 12 pictures at 25 a second, 6 red then 6 blue,
// each at its own time, at the film's size or converted to another.
TEST(FilmDecoder, GivesEveryPictureAtItsTime) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        FilmDecoder decoder;
        ASSERT_EQ(
            decoder.open(film((std::string("red_blue") + form.name + ".avi").c_str()).c_str()),
            DSHOW_S_OK);
        std::vector<FilmPicture> pictures = all_pictures(&decoder, 0, 0);
        ASSERT_EQ(pictures.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            const FilmPicture& p = pictures[i];
            EXPECT_EQ(p.width, 64u);
            EXPECT_EQ(p.height, 48u);
            EXPECT_NEAR(p.start, i * 0.04, 1e-6) << i;
            EXPECT_NEAR(p.end, (i + 1) * 0.04, 1e-6) << i;
            std::uint32_t want = i < 6 ? 0xFFFF0000u : 0xFF0000FFu;
            expect_colour(p.pixels[0], want, form.tolerance, "first pixel");
            expect_colour(p.pixels[64 * 48 - 1], want, form.tolerance, "last pixel");
        }
        EXPECT_FALSE(decoder.next(0, 0, &pictures[0]));
    }
}

// Rows come out from the top, however the file stores them; the odd width of
// the uncompressed rows is padded in the file. Converted to another size the
// quadrants keep their places.
TEST(FilmDecoder, KeepsThePictureUprightAtAnySize) {
    struct Point {
        double x, y;
        std::uint32_t colour;
    };
    const Point points[] = {{0.1, 0.1, 0xFFFF0000},
                            {0.9, 0.1, 0xFF00FF00},
                            {0.1, 0.9, 0xFF0000FF},
                            {0.9, 0.9, 0xFFFFFFFF}};
    for (const Form& form : kForms) {
        for (int width : {0, 320}) {
            SCOPED_TRACE(std::string(form.name) + " width " + std::to_string(width));
            FilmDecoder decoder;
            ASSERT_EQ(
                decoder.open(film((std::string("quadrants") + form.name + ".avi").c_str()).c_str()),
                DSHOW_S_OK);
            std::vector<FilmPicture> pictures = all_pictures(&decoder, width, width * 3 / 4);
            ASSERT_EQ(pictures.size(), 2u);
            const FilmPicture& p = pictures[1];
            EXPECT_EQ(p.width, width == 0 ? 33u : 320u);
            EXPECT_EQ(p.height, width == 0 ? 17u : 240u);
            EXPECT_NEAR(p.start, 0.1, 1e-6);
            for (const Point& point : points) {
                auto x = static_cast<std::uint32_t>(point.x * p.width);
                auto y = static_cast<std::uint32_t>(point.y * p.height);
                expect_colour(p.pixels[y * p.width + x], point.colour, form.tolerance + 8,
                              "quadrant");
            }
        }
    }
}

// A film cut after half its bytes gives the pictures that are whole, then ends.
TEST(FilmDecoder, CutFilmGivesItsWholePictures) {
    FilmDecoder decoder;
    ASSERT_EQ(decoder.open(film("red_blue_cut.avi").c_str()), DSHOW_S_OK);
    std::vector<FilmPicture> pictures = all_pictures(&decoder, 0, 0);
    ASSERT_GE(pictures.size(), 4u);
    ASSERT_LE(pictures.size(), 6u);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_NEAR(pictures[i].start, static_cast<double>(i) * 0.04, 1e-6);
        for (std::uint32_t pixel : pictures[i].pixels) {
            ASSERT_EQ(pixel, 0xFFFF0000u) << i;
        }
    }
}

TEST(FilmDecoder, RefusesWhatIsNoFilm) {
    struct Row {
        std::string path;
        HRESULT result;
    };
    const Row rows[] = {
        {film("empty.avi"), DSHOW_E_UNKNOWN_FILE_TYPE},
        {film("random.avi"), DSHOW_E_UNKNOWN_FILE_TYPE},
        {film("text.avi"), DSHOW_E_UNKNOWN_FILE_TYPE},
        {film("missing.avi"), DSHOW_E_NOT_FOUND},
        {std::string(VARNOK_FIXTURE_DIR) + "/sound/tone.wav", DSHOW_E_CANNOT_RENDER},
        // A path is a path: no other protocol is reached through it.
        {"http://127.0.0.1:9/film.avi", DSHOW_E_NOT_FOUND},
    };
    for (const Row& row : rows) {
        FilmDecoder decoder;
        EXPECT_EQ(decoder.open(row.path.c_str()), row.result) << row.path;
        FilmPicture picture;
        EXPECT_FALSE(decoder.next(0, 0, &picture)) << row.path;
    }
    FilmDecoder decoder;
    EXPECT_EQ(decoder.open(nullptr), DSHOW_E_POINTER);
}

// A file whose name reads like another protocol's address is still the file.
TEST(FilmDecoder, OpensFilesNamedLikeProtocols) {
    WorkFolder folder;
    std::filesystem::copy_file(film("red_blue.avi"), "pipe:0");
    FilmDecoder decoder;
    ASSERT_EQ(decoder.open("pipe:0"), DSHOW_S_OK);
    EXPECT_EQ(all_pictures(&decoder, 0, 0).size(), 12u);
}
