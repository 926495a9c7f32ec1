#include "platform/Platform_Audio_Media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

namespace quillon::platform {

namespace {

constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 8;
// A file whose packets keep failing to decode is given up after this many in a row.
constexpr int kMaxFailedPackets = 64;

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ResamplerFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Frees what a copied layout holds.
struct ChannelLayout : AVChannelLayout {
    ChannelLayout() : AVChannelLayout{} {}
    ChannelLayout(const ChannelLayout&) = delete;
    ChannelLayout& operator=(const ChannelLayout&) = delete;
    ~ChannelLayout() { av_channel_layout_uninit(this); }
};

class MediaStream final : public SoundStream {
public:
    bool Open(const std::string& path) {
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
        stream_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || codec == nullptr) return false;
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_ || avcodec_parameters_to_context(codec_.get(), format->streams[stream_]->codecpar) < 0 ||
            avcodec_open2(codec_.get(), codec, nullptr) < 0) {
            return false;
        }
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        return frame_ && packet_ && Fill(1);
    }

    size_t Read(std::span<int16_t> stereo) override {
        const size_t frames = stereo.size() / 2;
        Fill(frames);
        const size_t n = std::min(frames, pending_.size() / 2 - read_);
        std::copy_n(pending_.begin() + std::ptrdiff_t(read_ * 2), n * 2, stereo.begin());
        read_ += n;
        return n;
    }

private:
    // Decodes until `frames` frames wait to be read or the file has ended.
    bool Fill(size_t frames) {
        if (read_ > 0) {
            pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(read_ * 2));
            read_ = 0;
        }
        while (pending_.size() / 2 < frames && !ended_) {
            if (!DecodeFrame()) ended_ = true;
        }
        return !pending_.empty();
    }

    // Converts the next decoded frame; false at the end of the file or when it cannot
    // be decoded further.
    bool DecodeFrame() {
        for (int failed = 0; failed < kMaxFailedPackets;) {
            const int received = avcodec_receive_frame(codec_.get(), frame_.get());
            if (received == 0) return Convert();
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

    bool Convert() {
        const AVChannelLayout& layout = frame_->ch_layout;
        if (frame_->sample_rate <= 0 || frame_->sample_rate > kMaxRate || layout.nb_channels <= 0 ||
            layout.nb_channels > kMaxChannels) {
            return false;
        }
        // The resampler is made for the first frame; a stream that changes its form on
        // the way ends there.
        if (resampler_ && (frame_->sample_rate != rate_ || frame_->format != sample_format_ ||
                           av_channel_layout_compare(&layout, &layout_) != 0)) {
            return false;
        }
        if (!resampler_) {
            rate_ = frame_->sample_rate;
            sample_format_ = frame_->format;
            if (av_channel_layout_copy(&layout_, &layout) < 0) return false;
            SwrContext* resampler = nullptr;
            ChannelLayout in;
            if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                av_channel_layout_default(&in, layout.nb_channels);
            } else if (av_channel_layout_copy(&in, &layout) < 0) {
                return false;
            }
            // Mono stays mono here and is copied to both sides below: the resampler would
            // spread it over the two at half the power.
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            const int made = swr_alloc_set_opts2(&resampler, Mono() ? &mono : &stereo, AV_SAMPLE_FMT_S16, kStreamRate, &in,
                                                 AVSampleFormat(frame_->format), frame_->sample_rate, 0, nullptr);
            resampler_.reset(resampler);
            if (made < 0 || swr_init(resampler) < 0) return false;
        }
        const int room = swr_get_out_samples(resampler_.get(), frame_->nb_samples);
        if (room < 0) return false;
        const size_t channels = Mono() ? 1 : 2;
        std::vector<int16_t> converted(size_t(room) * channels);
        uint8_t* out = reinterpret_cast<uint8_t*>(converted.data());
        const int got = swr_convert(resampler_.get(), &out, room, const_cast<const uint8_t**>(frame_->extended_data),
                                    frame_->nb_samples);
        av_frame_unref(frame_.get());
        for (size_t i = 0; i < size_t(std::max(got, 0)) * channels; ++i) {
            pending_.push_back(converted[i]);
            if (channels == 1) pending_.push_back(converted[i]);
        }
        return got >= 0;
    }

    bool Mono() const { return layout_.nb_channels == 1; }

    std::unique_ptr<AVFormatContext, FormatCloser> format_;
    std::unique_ptr<AVCodecContext, CodecFreer> codec_;
    std::unique_ptr<AVFrame, FrameFreer> frame_;
    std::unique_ptr<AVPacket, PacketFreer> packet_;
    std::unique_ptr<SwrContext, ResamplerFreer> resampler_;
    int stream_ = -1;
    int rate_ = 0;
    int sample_format_ = -1;
    ChannelLayout layout_;
    bool ended_ = false;
    std::vector<int16_t> pending_;  // decoded stereo frames, read from read_ on
    size_t read_ = 0;
};

}  // namespace

std::unique_ptr<SoundStream> OpenMediaStream(const std::string& path) {
    // Damaged files are expected here; the decoder is not to report on them.
    av_log_set_level(AV_LOG_QUIET);
    auto stream = std::make_unique<MediaStream>();
    if (!stream->Open(path)) return nullptr;
    return stream;
}

}  // namespace quillon::platform
