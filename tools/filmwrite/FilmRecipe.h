#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A film recipe as read from its text: the picture size, the frame rate and
// the runs of frames in order.
//
// The text, one statement a line; a word starting with "#" ends the line:
//   size WIDTH HEIGHT      1 to 4096 pixels each; required, once
//   rate FPS               frames a second, 1 to 1000; 25 unless given; once
//   colour COUNT R G B     COUNT frames (1 to 100000) of one colour, 0 to 255 each
//   pattern COUNT          COUNT frames of four quadrants: red at the top left,
//                          green at the top right, blue at the bottom left and
//                          white at the bottom right
// At least one run is required. Keywords are compared with regard to case.

struct FilmRun {
    int line = 0;
    int count = 0;
    bool pattern = false;
    std::uint8_t rgb[3] = {};
};

struct FilmRecipe {
    int width = 0;
    int height = 0;
    int rate = 25;
    std::vector<FilmRun> runs;

    // The frames in all runs.
    int frameCount() const;
    // The pixels of frame n (from 0): width x height red, green, blue bytes,
    // rows from the top.
    std::vector<std::uint8_t> framePixels(int frame) const;
};

struct FilmRecipeError {
    int line = 0; // 0 when the recipe itself cannot be read or a whole-recipe rule fails
    std::string message;
};

// Reads and checks the recipe text. Returns 0, or -1 with the first fault in error.
int film_recipe_parse(const std::string& text, FilmRecipe* recipe, FilmRecipeError* error);
