// The part of the media decoder (libavformat, libavcodec) that sound and video share:
// one stream of a local file, its packets fed to its codec and the decoded frames taken
// out one at a time.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>

namespace quillon::platform {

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

class MediaDecoder {
public:
    // Opens the best stream of that type; false when the file cannot be opened or has
    // no such stream that a codec decodes.
    bool Open(const std::string& path, AVMediaType type);
    // Decodes the next frame into Frame(); false at the end of the file or when it cannot
    // be decoded further.
    bool NextFrame();
    // Back to the start of the file; false when the file cannot seek.
    bool Rewind();

    AVFrame* Frame() const { return frame_.get(); }
    AVFormatContext* Format() const { return format_.get(); }
    AVStream* Stream() const { return format_->streams[stream_]; }

private:
    std::unique_ptr<AVFormatContext, FormatCloser> format_;
    std::unique_ptr<AVCodecContext, CodecFreer> codec_;
    std::unique_ptr<AVFrame, FrameFreer> frame_;
    std::unique_ptr<AVPacket, PacketFreer> packet_;
    int stream_ = -1;
};

}  // namespace quillon::platform
