#include "platform/Platform_Media_Decoder.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace quillon::platform {

namespace {
// A file whose packets keep failing to decode is given up after this many in a row.
constexpr int kMaxFailedPackets = 64;
}  // namespace

bool MediaDecoder::Open(const std::string& path, AVMediaType type) {
    // Damaged files are expected here; the decoder is not to report on them.
    av_log_set_level(AV_LOG_QUIET);
    // Only local files: a name is never read as a network address or a pipe, and a
    // playlist inside the file cannot reach out either.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* format = nullptr;
    const int opened = avformat_open_input(&format, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    format_.reset(format);
    if (avformat_find_stream_info(format, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format, type, -1, -1, &codec, 0);
    if (stream_ < 0 || codec == nullptr) return false;
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_ || avcodec_parameters_to_context(codec_.get(), format->streams[stream_]->codecpar) < 0 ||
        avcodec_open2(codec_.get(), codec, nullptr) < 0) {
        return false;
    }
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    return frame_ && packet_;
}

bool MediaDecoder::NextFrame() {
    for (int failed = 0; failed < kMaxFailedPackets;) {
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        if (received == 0) return true;
        if (received != AVERROR(EAGAIN)) return false;
        if (av_read_frame(format_.get(), packet_.get()) < 0) {
            // The end of the file: what the decoder still holds comes out.
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (packet_->stream_index == stream_ && avcodec_send_packet(codec_.get(), packet_.get()) < 0) ++failed;
        av_packet_unref(packet_.get());
    }
    return false;
}

bool MediaDecoder::Rewind() {
    if (av_seek_frame(format_.get(), stream_, Stream()->start_time == AV_NOPTS_VALUE ? 0 : Stream()->start_time,
                      AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format_.get(), -1, INT64_MIN, 0, INT64_MAX, 0) < 0) {
        return false;
    }
    avcodec_flush_buffers(codec_.get());
    return true;
}

}  // namespace quillon::platform
