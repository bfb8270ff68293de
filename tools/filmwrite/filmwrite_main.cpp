// filmwrite [--mjpeg] RECIPE OUTPUT: writes a RIFF AVI film from a text recipe
// (tools/filmwrite/FilmRecipe.h), its frames uncompressed or, with --mjpeg, as
// JPEG streams. A recipe fault is reported as "<recipe>:<line>: <message>"
// (or "<recipe>: <message>") on standard error with exit status 1, and then no
// output file exists (a stale one is removed).

#include "tools/filmwrite/AviWriter.h"
#include "tools/filmwrite/FilmRecipe.h"
#include "tools/tool_output.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    FilmCodec codec = FilmCodec::Uncompressed;
    if (!arguments.empty() && arguments[0] == "--mjpeg") {
        codec = FilmCodec::Mjpeg;
        arguments.erase(arguments.begin());
    }
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: filmwrite [--mjpeg] RECIPE OUTPUT\n");
        return 2;
    }
    const std::string& recipePath = arguments[0];
    const std::string& output = arguments[1];
    std::ifstream in(recipePath, std::ios::binary);
    if (!in) {
        return tool_refuse(output, recipePath + ": cannot read the recipe");
    }
    std::stringstream text;
    text << in.rdbuf();
    FilmRecipe recipe;
    FilmRecipeError error;
    if (film_recipe_parse(text.str(), &recipe, &error) < 0) {
        if (error.line == 0) {
            return tool_refuse(output, recipePath + ": " + error.message);
        }
        return tool_refuse(output,
                           recipePath + ":" + std::to_string(error.line) + ": " + error.message);
    }
    std::vector<std::uint8_t> image;
    std::string message;
    if (film_avi_image(recipe, codec, &image, &message) < 0) {
        return tool_refuse(output, recipePath + ": " + message);
    }
    if (tool_write_output(output, image) < 0) {
        return tool_refuse(output, output + ": cannot write the film");
    }
    return 0;
}
