/*
 * Reads the text of a film recipe into a size, a rate and a list of frame runs, and later turns a
 * frame number into pixels by finding the run it falls in. film_recipe_parse enforces the limits
 * that the other methods and the film writer rely on: a size of at least one pixel, a nonzero
 * rate, at least one run and a bounded number of frames.
 */
#include "tools/filmwrite/FilmRecipe.h"

#include "tools/tool_words.h"

#include <sstream>

namespace {

constexpr int kMaxSide = 4096;
constexpr int kMaxRate = 1000;
constexpr int kMaxCount = 100000;
constexpr long long kMaxBytes = 1LL << 30;

// Hands back -1 so that a caller can record the fault and leave in one statement; error must not
// be null.
int fail(FilmRecipeError* error, int line, const std::string& message) {
    error->line = line;
    error->message = message;
    return -1;
}

} // namespace

int FilmRecipe::frameCount() const {
    int count = 0;
    for (const FilmRun& run : runs) {
        count += run.count;
    }
    return count;
}

// There must be at least one run, as run is used unchecked below. A frame number past the end gets
// the last run's picture.
std::vector<std::uint8_t> FilmRecipe::framePixels(int frame) const {
    const FilmRun* run = runs.empty() ? nullptr : &runs.back();
    for (const FilmRun& candidate : runs) {
        if (frame < candidate.count) {
            run = &candidate;
            break;
        }
        // Makes the number relative to the next run: with runs of 3 and 2 frames, frame 4 becomes
        // 1, which falls in the second run.
        frame -= candidate.count;
    }
    static const std::uint8_t quadrants[4][3] = {
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    std::uint8_t* p = pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* rgb = run->rgb;
            if (run->pattern) {
                // The lower half adds 2 and the right half adds 1. With an odd side the middle
                // line goes to the right or the bottom: at width 5 the left half has columns 0 and
                // 1, the right half 2 to 4.
                rgb = quadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
            }
            *p++ = rgb[0];
            *p++ = rgb[1];
            *p++ = rgb[2];
        }
    }
    return pixels;
}

// The recipe is reset first and filled as lines are read, so after a failure it may hold part of
// the text and should not be used.
int film_recipe_parse(const std::string& text, FilmRecipe* recipe, FilmRecipeError* error) {
    *recipe = FilmRecipe();
    bool sizeSeen = false;
    bool rateSeen = false;
    int frames = 0;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline splits at the line feed only, so text with CR LF endings leaves a carriage
        // return to drop.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> words = tool_split_words(line);
        if (words.empty()) {
            continue;
        }
        const std::string& keyword = words[0];
        if (keyword == "size") {
            if (sizeSeen) {
                return fail(error, number, "size given twice");
            }
            if (words.size() != 3 || !tool_parse_int(words[1], 1, kMaxSide, &recipe->width) ||
                !tool_parse_int(words[2], 1, kMaxSide, &recipe->height)) {
                return fail(error, number, "size needs a width and a height from 1 to 4096");
            }
            sizeSeen = true;
        } else if (keyword == "rate") {
            if (rateSeen) {
                return fail(error, number, "rate given twice");
            }
            if (words.size() != 2 || !tool_parse_int(words[1], 1, kMaxRate, &recipe->rate)) {
                return fail(error, number, "rate needs frames a second from 1 to 1000");
            }
            rateSeen = true;
        } else if (keyword == "colour") {
            FilmRun run;
            run.line = number;
            // Parsed as ints and narrowed only once all three are known to be within 0 to 255.
            int rgb[3] = {};
            if (words.size() != 5 || !tool_parse_int(words[1], 1, kMaxCount, &run.count) ||
                !tool_parse_int(words[2], 0, 255, &rgb[0]) ||
                !tool_parse_int(words[3], 0, 255, &rgb[1]) ||
                !tool_parse_int(words[4], 0, 255, &rgb[2])) {
                return fail(error, number,
                            "colour needs a count from 1 to 100000 and red, green and blue "
                            "from 0 to 255");
            }
            for (int i = 0; i < 3; ++i) {
                run.rgb[i] = static_cast<std::uint8_t>(rgb[i]);
            }
            recipe->runs.push_back(run);
        } else if (keyword == "pattern") {
            FilmRun run;
            run.line = number;
            run.pattern = true;
            if (words.size() != 2 || !tool_parse_int(words[1], 1, kMaxCount, &run.count)) {
                return fail(error, number, "pattern needs a count from 1 to 100000");
            }
            recipe->runs.push_back(run);
        } else {
            return fail(error, number, "unknown keyword \"" + keyword + "\"");
        }
        // The last run carries this line's number only if this line added it; without the test, a
        // size or rate line after a run would count that run again. Checking the total at each run
        // also keeps it far from overflowing an int.
        if (!recipe->runs.empty() && recipe->runs.back().line == number) {
            frames += recipe->runs.back().count;
            if (frames > kMaxCount) {
                return fail(error, number, "more than 100000 frames");
            }
        }
    }
    if (!sizeSeen) {
        return fail(error, 0, "no size given");
    }
    if (recipe->runs.empty()) {
        return fail(error, 0, "no frames given");
    }
    // A RIFF file counts its bytes in 32 bits.
    if (static_cast<long long>(recipe->width) * recipe->height * 3 * frames > kMaxBytes) {
        return fail(error, 0, "the film would be larger than 1 GiB");
    }
    return 0;
}
