// Video pictures decoded from a file (libavformat, libavcodec, libswscale), a frame at a
// time as the clock moves on. The sound of a video is a separate media track of the audio
// service (CreateMediaTrack), which reads the same file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillon::platform {

class VideoStream {
public:
    virtual ~VideoStream() = default;
    // The natural size: the display rectangle, the pixel aspect ratio applied.
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Decodes up to the picture shown `seconds` after the start and gives it scaled to
    // width x height, rows from the top, bytes blue, green, red, alpha. False once the
    // video has no picture for that time (it has ended, or cannot be decoded further).
    virtual bool PictureAt(double seconds, int32_t width, int32_t height, std::vector<uint8_t>& bgra) = 0;
    // Back to the first picture; false when the file cannot go back.
    virtual bool Rewind() = 0;
};

// The first video stream of the file; null when the file cannot be opened or not even
// its first picture decodes.
std::unique_ptr<VideoStream> OpenVideo(const std::string& path);

}  // namespace quillon::platform
