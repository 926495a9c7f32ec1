#include "platform/Platform_Audio_Media.h"

#include "platform/Platform_Media_Decoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

namespace quillon::platform {

namespace {

constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 8;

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
    bool Open(const std::string& path) { return decoder_.Open(path, AVMEDIA_TYPE_AUDIO) && Fill(1); }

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
    bool DecodeFrame() { return decoder_.NextFrame() && Convert(); }

    bool Convert() {
        AVFrame* frame = decoder_.Frame();
        const AVChannelLayout& layout = frame->ch_layout;
        if (frame->sample_rate <= 0 || frame->sample_rate > kMaxRate || layout.nb_channels <= 0 ||
            layout.nb_channels > kMaxChannels) {
            return false;
        }
        // The resampler is made for the first frame; a stream that changes its form on
        // the way ends there.
        if (resampler_ && (frame->sample_rate != rate_ || frame->format != sample_format_ ||
                           av_channel_layout_compare(&layout, &layout_) != 0)) {
            return false;
        }
        if (!resampler_) {
            rate_ = frame->sample_rate;
            sample_format_ = frame->format;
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
                                                 AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
            resampler_.reset(resampler);
            if (made < 0 || swr_init(resampler) < 0) return false;
        }
        const int room = swr_get_out_samples(resampler_.get(), frame->nb_samples);
        if (room < 0) return false;
        const size_t channels = Mono() ? 1 : 2;
        std::vector<int16_t> converted(size_t(room) * channels);
        uint8_t* out = reinterpret_cast<uint8_t*>(converted.data());
        const int got = swr_convert(resampler_.get(), &out, room, const_cast<const uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
        av_frame_unref(frame);
        for (size_t i = 0; i < size_t(std::max(got, 0)) * channels; ++i) {
            pending_.push_back(converted[i]);
            if (channels == 1) pending_.push_back(converted[i]);
        }
        return got >= 0;
    }

    bool Mono() const { return layout_.nb_channels == 1; }

    MediaDecoder decoder_;
    std::unique_ptr<SwrContext, ResamplerFreer> resampler_;
    int rate_ = 0;
    int sample_format_ = -1;
    ChannelLayout layout_;
    bool ended_ = false;
    std::vector<int16_t> pending_;  // decoded stereo frames, read from read_ on
    size_t read_ = 0;
};

}  // namespace

std::unique_ptr<SoundStream> OpenMediaStream(const std::string& path) {
    auto stream = std::make_unique<MediaStream>();
    if (!stream->Open(path)) return nullptr;
    return stream;
}

}  // namespace quillon::platform
