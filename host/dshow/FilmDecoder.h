#pragma once

#include "host/dshow/dshow_types.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// One picture of a film, converted for showing.
struct FilmPicture {
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, rows from the top
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double start = 0.0; // seconds from the film's first picture
    double end = 0.0;   // when the next picture is due
};

// The pictures of a film file, decoded by libavformat and libavcodec and
// converted by libswscale. Only the "file" protocol is allowed, for the file
// and whatever it refers to: a film never reaches the network or another
// protocol. The first video stream is decoded; other streams are skipped.
// Damaged data is skipped: a cut or corrupt film gives the pictures that
// decode. One thread at a time.
class FilmDecoder {
public:
    FilmDecoder() = default;
    ~FilmDecoder();
    FilmDecoder(const FilmDecoder&) = delete;
    FilmDecoder& operator=(const FilmDecoder&) = delete;

    // Opens the file at path (a file system path, used as it is) and the
    // decoder of its first video stream. Results: DSHOW_S_OK;
    // DSHOW_E_NOT_FOUND when the file cannot be opened;
    // DSHOW_E_UNKNOWN_FILE_TYPE when it is not a film; DSHOW_E_CANNOT_RENDER
    // when it holds no video stream that can be decoded.
    HRESULT open(const char* path);
    void close();

    // The next picture, converted to width x height (sizes below 1: the
    // picture's own). Result: true with picture filled; false at the end of
    // the stream.
    bool next(int width, int height, FilmPicture* picture);

private:
    bool convert(int width, int height, FilmPicture* picture);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int stream_ = -1;
    bool flushed_ = false; // the end of the file was handed to the decoder
    double timeBase_ = 0.0;
    double frameDuration_ = 0.0;
    std::int64_t firstTime_ = 0;
    bool firstSeen_ = false;
    double lastEnd_ = 0.0;
    // The conversion the scaler was made for.
    int scalerFrom_[4] = {};
    int scalerTo_[2] = {};
};
