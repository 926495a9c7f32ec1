/*
 * Plays the video stream of a file against a clock that the caller supplies. A request for a time
 * first moves the shown frame forward to the picture due then, decoding one picture ahead to know
 * when to stop, and after that scales the shown frame to the wanted size. Time runs forward only:
 * an earlier time gets the picture already shown, until a rewind starts the stream over.
 */
#include "platform/Platform_Video.h"

#include "platform/Platform_Media_Decoder.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace quillon::platform {

namespace {

constexpr int32_t kMaxSide = 16384;

struct ScalerFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

class MediaVideo final : public VideoStream {
public:
    bool Open(const std::string& path) {
        if (!decoder_.Open(path, AVMEDIA_TYPE_VIDEO)) return false;
        shown_.reset(av_frame_alloc());
        if (!shown_ || !Advance(0) || shown_->width <= 0) return false;
        const AVRational aspect = av_guess_sample_aspect_ratio(decoder_.Format(), decoder_.Stream(), shown_.get());
        width_ = shown_->width;
        height_ = shown_->height;
        // Only the width is stretched, in 64 bits: 720 x 576 with pixels of 16:15 gives 768 x 576.
        // An unknown aspect has a numerator of 0 and leaves the width as coded.
        if (aspect.num > 0 && aspect.den > 0) width_ = int32_t(int64_t(width_) * aspect.num / aspect.den);
        return width_ > 0 && height_ > 0 && width_ <= kMaxSide && height_ <= kMaxSide;
    }

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }

    bool PictureAt(double seconds, int32_t width, int32_t height, std::vector<uint8_t>& bgra) override {
        // The last picture stays up for one frame length after the stream has ended. At 25
        // pictures a second with the last one due at 9.96, a request for 9.99 still gets it and
        // one for 10.5 gives false.
        if (!Advance(seconds) || (ended_ && seconds > shownTime_ + frameLength_)) return false;
        return Convert(width, height, bgra);
    }

    bool Rewind() override {
        if (!decoder_.Rewind()) return false;
        ended_ = pending_ = false;
        // An empty shown frame makes Advance take the first picture whatever its time, and the
        // cleared pending_ drops the picture decoded ahead at the old place.
        av_frame_unref(shown_.get());
        return Advance(0);
    }

private:
    // Shows the last picture due at `seconds` (the first one at least), decoding one
    // picture ahead; false when there is none to show.
    bool Advance(double seconds) {
        while (!ended_) {
            if (!pending_) {
                if (!decoder_.NextFrame()) {
                    ended_ = true;
                    break;
                }
                pending_ = true;
                pendingTime_ = FrameTime(decoder_.Frame());
            }
            // With pictures due at 0, 0.04 and 0.08, a request for 0.05 passes the first, shows
            // the second and leaves the third pending for a later call. While nothing is shown, a
            // picture is taken even before its time.
            if (pendingTime_ > seconds && shown_->buf[0]) break;
            // av_frame_ref needs an empty target. The shown frame then holds its own reference, so
            // decoding the next picture does not take this one away.
            av_frame_unref(shown_.get());
            if (av_frame_ref(shown_.get(), decoder_.Frame()) != 0) return false;
            shownTime_ = pendingTime_;
            pending_ = false;
        }
        return shown_->buf[0] != nullptr;
    }

    // When the picture is due, from the start of the stream; a picture without a time
    // follows the one before it.
    double FrameTime(const AVFrame* frame) {
        const AVStream* stream = decoder_.Stream();
        const AVRational rate = stream->avg_frame_rate;
        // Without a usable average rate the last known length stays, at first 1/25 of a second.
        if (rate.num > 0 && rate.den > 0) frameLength_ = av_q2d(av_inv_q(rate));
        if (frame->best_effort_timestamp == AV_NOPTS_VALUE) return shownTime_ + frameLength_;
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        // In a time base of 1/90000, a stamp of 18000 in a stream that starts at 9000 is due at
        // 0.1 seconds.
        return double(frame->best_effort_timestamp - start) * av_q2d(stream->time_base);
    }

    bool Convert(int32_t width, int32_t height, std::vector<uint8_t>& bgra) {
        const AVFrame* frame = shown_.get();
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || frame->width <= 0) return false;
        // sws_getCachedContext returns the old context when nothing changed and otherwise frees it
        // and makes a new one. The pointer is therefore released first, or it would be freed
        // twice.
        scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                           AVPixelFormat(frame->format), width, height, AV_PIX_FMT_BGRA,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler_) return false;
        bgra.assign(size_t(width) * size_t(height) * 4, 0);
        uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {width * 4, 0, 0, 0};
        if (sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) != height)
            return false;
        // Decoders leave alpha undefined for opaque formats.
        for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
        return true;
    }

    MediaDecoder decoder_;
    std::unique_ptr<AVFrame, FrameFreer> shown_;
    std::unique_ptr<SwsContext, ScalerFreer> scaler_;
    int32_t width_ = 0, height_ = 0;
    double pendingTime_ = 0, shownTime_ = 0;
    double frameLength_ = 1.0 / 25;
    bool pending_ = false, ended_ = false;
};

}  // namespace

std::unique_ptr<VideoStream> OpenVideo(const std::string& path) {
    auto video = std::make_unique<MediaVideo>();
    if (!video->Open(path)) return nullptr;
    return video;
}

}  // namespace quillon::platform
