/*
 * Reads a film file with libav and hands out its pictures one at a time as 32-bit pixels with
 * start and end times in seconds. open() picks the video stream and readies the decoder; each
 * next() then moves packets from the file into the decoder until a frame comes out, which
 * convert() scales and times. The frame, packet and scaler are reused between calls until close()
 * releases them. Pictures only come forward, so starting over means calling open() again.
 */
#include "host/dshow/FilmDecoder.h"

#include "host/host_log_sink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>

namespace {

// libav's warnings and errors go to the "Film" log channel, not to standard
// error.
void log_line(void* object, int level, const char* format, va_list arguments) {
    // libav's levels grow as messages matter less: errors (16) and warnings (24) pass, information
    // (32) is dropped.
    if (level > AV_LOG_WARNING || !host_log_enabled()) {
        return;
    }
    // libav keeps here whether the next piece begins a new line and needs its prefix. One per
    // thread keeps messages logged at the same time from upsetting each other's state.
    static thread_local int printPrefix = 1;
    char line[512];
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    host_log_write("Film", line);
}

void route_log() {
    static std::once_flag once;
    // The callback is global to libav, so one call serves all decoders.
    std::call_once(once, [] { av_log_set_callback(log_line); });
}

// The JPEG forms of the YUV formats are the plain ones at full range.
AVPixelFormat plain_format(int format, bool* fullRange) {
    // fullRange is set to true or left alone, so for a format not listed here the range the caller
    // read from the frame still holds.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        *fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        *fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        *fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        *fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        *fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return static_cast<AVPixelFormat>(format);
    }
}

} // namespace

FilmDecoder::~FilmDecoder() {
    close();
}

void FilmDecoder::close() {
    // The free functions accept null, so this also cleans up after an open() that failed halfway.
    // The others null the pointer they are given; sws_freeContext takes it by value, so scaler_ is
    // reset by hand. The time base and frame duration need no reset because open() sets them
    // before it succeeds, and firstTime_ counts only while firstSeen_ is true.
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    stream_ = -1;
    flushed_ = false;
    firstSeen_ = false;
    lastEnd_ = 0.0;
}

HRESULT FilmDecoder::open(const char* path) {
    // Closing comes before the path check, so after any failed open the decoder is empty and
    // next() returns false.
    close();
    if (path == nullptr) {
        return DSHOW_E_POINTER;
    }
    route_log();
    // The protocol is named, so that no part of the path can name another.
    std::string url = std::string("file:") + path;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int opened = avformat_open_input(&format_, url.c_str(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
    // whether or not the open succeeded.
    av_dict_free(&options);
    if (opened < 0) {
        format_ = nullptr;
        return opened == AVERROR(ENOENT) || opened == AVERROR(EACCES) || opened == AVERROR(EISDIR)
                   ? DSHOW_E_NOT_FOUND
                   : DSHOW_E_UNKNOWN_FILE_TYPE;
    }
    // Some formats do not describe their streams fully in the header; this reads ahead into the
    // file to fill in the codec parameters used below.
    if (avformat_find_stream_info(format_, nullptr) < 0) {
        close();
        return DSHOW_E_UNKNOWN_FILE_TYPE;
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            stream_ = static_cast<int>(i);
            break;
        }
    }
    if (stream_ < 0) {
        close();
        return DSHOW_E_CANNOT_RENDER;
    }
    AVStream* stream = format_->streams[stream_];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    codec_ = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (codec_ == nullptr || frame_ == nullptr || packet_ == nullptr ||
        avcodec_parameters_to_context(codec_, stream->codecpar) < 0) {
        close();
        return DSHOW_E_CANNOT_RENDER;
    }
    // Decoding stays on the calling thread.
    codec_->thread_count = 1;
    if (avcodec_open2(codec_, codec, nullptr) < 0) {
        close();
        return DSHOW_E_CANNOT_RENDER;
    }
    // Discard every other stream, so the demuxer does not queue its packets.
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        if (static_cast<int>(i) != stream_) {
            format_->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    timeBase_ = av_q2d(stream->time_base);
    AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    // The duration is the inverse of the rate, 0.04 seconds for 25/1, and 0 when neither rate is
    // known. convert() uses it for pictures that carry no duration.
    frameDuration_ = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.0;
    return DSHOW_S_OK;
}

bool FilmDecoder::next(int width, int height, FilmPicture* picture) {
    if (codec_ == nullptr) {
        return false;
    }
    // Each turn either takes a picture, reads one more packet or ends, so the
    // loop ends with the file.
    for (;;) {
        // Pictures are drained before another packet is sent, because one packet can yield several
        // and a decoder with output waiting may refuse input. An error other than the end leads on
        // to the next packet, which is how damaged stretches are passed over.
        int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            bool converted = convert(width, height, picture);
            av_frame_unref(frame_);
            if (converted) {
                return true;
            }
            continue;
        }
        // Once the end was handed over no more input can come, so any result but a picture ends
        // the film. Without the flushed_ test a lasting decoder error would keep the loop turning.
        if (received == AVERROR_EOF || flushed_) {
            return false;
        }
        int read = av_read_frame(format_, packet_);
        if (read < 0) {
            // The null packet makes the decoder give out the pictures it still holds back for
            // reordering; the following turns collect them.
            avcodec_send_packet(codec_, nullptr);
            flushed_ = true;
            continue;
        }
        if (packet_->stream_index == stream_) {
            // A packet the decoder refuses (damaged data) is dropped.
            avcodec_send_packet(codec_, packet_);
        }
        // Each packet read holds a reference to its data, so it is released on every turn, also
        // for packets of other streams.
        av_packet_unref(packet_);
    }
}

bool FilmDecoder::convert(int width, int height, FilmPicture* picture) {
    if (frame_->width <= 0 || frame_->height <= 0 || frame_->format < 0) {
        return false;
    }
    if (width < 1 || height < 1) {
        width = frame_->width;
        height = frame_->height;
    }
    bool fullRange = frame_->color_range == AVCOL_RANGE_JPEG;
    AVPixelFormat format = plain_format(frame_->format, &fullRange);
    const int from[4] = {frame_->width, frame_->height, format, fullRange ? 1 : 0};
    // The scaler fits one source size, format and range and one target size. Any of them can
    // change between pictures, and then it is rebuilt: going from a 320x240 target to 640x480
    // makes a new one, while asking for 320x240 again keeps it.
    if (scaler_ == nullptr || !std::equal(from, from + 4, scalerFrom_) || scalerTo_[0] != width ||
        scalerTo_[1] != height) {
        sws_freeContext(scaler_);
        scaler_ = sws_getContext(frame_->width, frame_->height, format, width, height,
                                 AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // scaler_ is null now, so the next picture tries again whatever scalerFrom_ and scalerTo_
        // hold.
        if (scaler_ == nullptr) {
            return false;
        }
        const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        // The source range follows the frame and the target is full range. Brightness 0 with
        // contrast and saturation of 1 << 16, which is 1.0 in 16.16 fixed point, leaves the
        // colours unadjusted.
        sws_setColorspaceDetails(scaler_, coefficients, fullRange ? 1 : 0, coefficients, 1, 0,
                                 1 << 16, 1 << 16);
        std::copy(from, from + 4, scalerFrom_);
        scalerTo_[0] = width;
        scalerTo_[1] = height;
    }
    picture->width = static_cast<std::uint32_t>(width);
    picture->height = static_cast<std::uint32_t>(height);
    picture->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    uint8_t* target[4] = {reinterpret_cast<uint8_t*>(picture->pixels.data()), nullptr, nullptr,
                          nullptr};
    // Four bytes a pixel with no padding, matching the tightly sized pixel vector.
    int targetStride[4] = {width * 4, 0, 0, 0};
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, target, targetStride);

    // Times count from the first picture; a picture without a time follows
    // the one before.
    std::int64_t time = frame_->best_effort_timestamp;
    double start = lastEnd_;
    if (time != AV_NOPTS_VALUE) {
        if (!firstSeen_) {
            firstTime_ = time;
            firstSeen_ = true;
        }
        // With a time base of 1/1000, a first picture at 500 and a second at 540 start at 0.0 and
        // 0.04 seconds.
        start = static_cast<double>(time - firstTime_) * timeBase_;
    }
    double duration = frame_->pkt_duration > 0
                          ? static_cast<double>(frame_->pkt_duration) * timeBase_
                          : frameDuration_;
    picture->start = start;
    picture->end = start + duration;
    // Kept for the next picture, which starts here if it has no time of its own.
    lastEnd_ = picture->end;
    return true;
}
