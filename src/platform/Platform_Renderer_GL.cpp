/*
 * Draws through OpenGL by expanding every primitive into plain points, lines or triangles and
 * appending them to one batch. Changes that would alter how pending vertices look (state,
 * projection, viewport, target, texture contents) first send the batch through Flush, so vertices
 * are drawn with the settings in force when they were added. The screen is itself a texture with a
 * framebuffer, which PresentScreen stretches into the window. Init has to succeed before drawing
 * starts, and CreateGlRenderer hands out only renderers that passed it. Methods that bind a
 * texture or framebuffer for their own work bind the current one again before they return.
 */
#include "platform/Platform_Renderer_GL.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace quillon::platform {

namespace {

// The locations 0, 1 and 2 are those Init passes to glVertexAttribPointer, so both places must
// change together.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texcoord;
uniform mat4 projection;
out vec4 v_colour;
out vec2 v_texcoord;
void main() {
    gl_Position = projection * vec4(position, 1.0);
    v_colour = colour;
    v_texcoord = texcoord;
}
)";

// One fragment shader per texture mode, without branches: the software rasteriser runs
// this for every pixel drawn. Modes: vertex colour; texture x vertex colour; texture.
#define QUILLON_FRAGMENT_HEAD "#version 330 core\nin vec4 v_colour;\nin vec2 v_texcoord;\nuniform sampler2D image;\nout vec4 fragment;\n"
// The order matters: Mode() returns an index into this table, and programs_ and
// projectionLocations_ are filled in the same order.
const char* const kFragmentShaders[3] = {
    QUILLON_FRAGMENT_HEAD "void main() { fragment = v_colour; }\n",
    QUILLON_FRAGMENT_HEAD "void main() { fragment = texture(image, v_texcoord) * v_colour; }\n",
    QUILLON_FRAGMENT_HEAD "void main() { fragment = texture(image, v_texcoord); }\n",
};
#undef QUILLON_FRAGMENT_HEAD

// RenderState carries blend factors as plain integers, so a value outside 1 to 11 can arrive here.
// It becomes GL_ONE, because an invalid enum would make glBlendFunc fail and leave the previous
// blending in place.
GLenum BlendFactorGl(int32_t factor) {
    switch (factor) {
        case kBlendZero: return GL_ZERO;
        case kBlendOne: return GL_ONE;
        case kBlendSrcColour: return GL_SRC_COLOR;
        case kBlendInvSrcColour: return GL_ONE_MINUS_SRC_COLOR;
        case kBlendSrcAlpha: return GL_SRC_ALPHA;
        case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case kBlendDestAlpha: return GL_DST_ALPHA;
        case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case kBlendDestColour: return GL_DST_COLOR;
        case kBlendInvDestColour: return GL_ONE_MINUS_DST_COLOR;
        case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ONE;  // the device's reaction to an unknown factor is its own
    }
}

// Unsized, so that the driver stores texels as they are uploaded (blue, green, red,
// alpha): Mesa picks its own first choice for a sized GL_RGBA8 (red first), and llvmpipe
// takes its fast 8-bit path only for targets and textures stored blue first.
constexpr GLint kTextureFormat = GL_RGBA;

// What a batch holds once strips and fans are taken apart. None is only the starting value: it
// differs from every real kind, so the first Draw sets the kind.
enum class BatchKind { None, Points, Lines, Triangles };

// Kinds with the same base share a batch: a TriangleFan followed by Triangles can go out in one
// draw call, while Lines after Triangles forces a Flush.
BatchKind BaseKind(PrimitiveKind kind) {
    switch (kind) {
        case PrimitiveKind::Points: return BatchKind::Points;
        case PrimitiveKind::Lines:
        case PrimitiveKind::LineStrip: return BatchKind::Lines;
        default: return BatchKind::Triangles;
    }
}

// Returns a shader the caller must delete, or 0 with the compiler's log in `error`. On success
// `error` is left untouched, which Init relies on when it tests the string after its loop.
GLuint Compile(GLenum type, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed so that the text is terminated even if the driver writes nothing; a longer log is
        // cut to fit.
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A framebuffer with its size in pixels, which ReadPixels needs for its bounds check.
struct Target {
    GLuint framebuffer = 0;
    int32_t width = 0, height = 0;
};

// Owns the GL objects it creates. The context must be current for each call that reaches OpenGL,
// the destructor included.
class GlRendererImpl final : public GlRenderer {
public:
    // `error` must be empty on entry, since any text in it after the shader loop counts as a
    // failure. What was created before a failure is left for the destructor.
    bool Init(std::string& error) {
        const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
        if (!vs) return false;
        for (size_t mode = 0; mode < 3; ++mode) {
            const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShaders[mode], error);
            if (!fs) break;
            const GLuint program = glCreateProgram();
            glAttachShader(program, vs);
            glAttachShader(program, fs);
            glLinkProgram(program);
            // The program still has the shader attached, so this only marks it; it goes away
            // together with the program.
            glDeleteShader(fs);
            // Stored before the link check, so that the destructor also frees a program that
            // failed to link.
            programs_[mode] = program;
            GLint ok = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &ok);
            if (!ok) {
                error = "shader program does not link";
                break;
            }
            // glUniform1i writes to the program in use, so the program must be selected before its
            // sampler is pointed at texture unit 0.
            glUseProgram(program);
            projectionLocations_[mode] = glGetUniformLocation(program, "projection");
            glUniform1i(glGetUniformLocation(program, "image"), 0);
        }
        glDeleteShader(vs);
        if (!error.empty()) return false;
        glGenVertexArrays(1, &vertexArray_);
        // The core profile draws only with a vertex array bound. This one and its buffer stay
        // bound from here on, so Flush merely refills the buffer and the attribute layout below
        // keeps applying.
        glBindVertexArray(vertexArray_);
        glGenBuffers(1, &vertexBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RVertex), reinterpret_cast<void*>(offsetof(RVertex, x)));
        // 0xAARRGGBB in memory is B, G, R, A: the BGRA vertex format.
        glEnableVertexAttribArray(1);
        // GL_BGRA as the component count requires normalised values, so a byte of 255 reaches the
        // shader as 1.0.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RVertex),
                              reinterpret_cast<void*>(offsetof(RVertex, colour)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RVertex), reinterpret_cast<void*>(offsetof(RVertex, u)));

        glGenSamplers(1, &sampler_);
        // A sampler object overrides the filter and wrap settings of whatever texture is bound to
        // its unit, so ApplyState sets them in one place instead of on each texture.
        glBindSampler(0, sampler_);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        ApplyState();
        // Creates the screen's texture and framebuffer, so there is something to draw into before
        // a caller chooses a size.
        SetScreenSize(640, 480);
        SetTarget(0);
        return glGetError() == GL_NO_ERROR;
    }

    // OpenGL ignores the name 0 in these delete calls, so a renderer whose Init stopped halfway
    // can be destroyed too. Render-target textures are listed in both maps: the first loop deletes
    // only their framebuffers, the second the textures themselves.
    ~GlRendererImpl() override {
        for (auto& [texture, target] : targets_) glDeleteFramebuffers(1, &target.framebuffer);
        for (auto& [texture, size] : sizes_) glDeleteTextures(1, &texture);
        glDeleteFramebuffers(1, &screen_.framebuffer);
        glDeleteTextures(1, &screenTexture_);
        glDeleteSamplers(1, &sampler_);
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteVertexArrays(1, &vertexArray_);
        for (GLuint program : programs_) glDeleteProgram(program);
    }

    // The handle is the GL texture name itself. The texels are undefined until FillTexture or
    // drawing sets them.
    TextureHandle CreateTexture(int32_t width, int32_t height, bool renderTarget) override {
        if (width < 1 || height < 1 || width > maxTexture_ || height > maxTexture_) return 0;
        Flush();
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Only level 0 exists; without this limit the texture would count as lacking its mipmaps
        // under a mipmapping filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, kTextureFormat, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // A size within maxTexture_ can still fail, for instance for want of memory, so the error
        // is checked before the texture is recorded.
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &texture);
            RebindTexture();
            return 0;
        }
        sizes_[texture] = {0, 0, width, height};
        if (renderTarget) {
            Target target{0, width, height};
            glGenFramebuffers(1, &target.framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
            // A texture that cannot be drawn into is undone completely, including its entry in
            // sizes_, and the caller gets 0 as for any other failure.
            if (!complete) {
                glDeleteFramebuffers(1, &target.framebuffer);
                glDeleteTextures(1, &texture);
                sizes_.erase(texture);
                RebindTexture();
                return 0;
            }
            targets_[texture] = target;
        }
        RebindTexture();
        return texture;
    }

    // The picture may be smaller than the texture: 10 x 10 pixels go into the top-left corner of a
    // 64 x 64 texture and leave the rest alone, while a width of 65 is refused. An empty picture
    // for a known texture succeeds without an upload.
    bool FillTexture(TextureHandle texture, int32_t width, int32_t height, const uint8_t* bgra) override {
        const auto found = sizes_.find(texture);
        if (found == sizes_.end() || width > found->second.width || height > found->second.height) return false;
        if (width < 1 || height < 1) return true;
        // Pending vertices may sample this texture and must be drawn with its old texels.
        Flush();
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
        RebindTexture();
        return glGetError() == GL_NO_ERROR;
    }

    // Unknown handles, 0 among them, are ignored. The screen's own texture is not in sizes_, so it
    // cannot be freed this way.
    void FreeTexture(TextureHandle texture) override {
        if (!sizes_.contains(texture)) return;
        Flush();
        if (const auto target = targets_.find(texture); target != targets_.end()) {
            // Drawing falls back to the screen before the framebuffer disappears; the viewport and
            // projection stay as they were.
            if (current_.framebuffer == target->second.framebuffer) SetTarget(0);
            glDeleteFramebuffers(1, &target->second.framebuffer);
            targets_.erase(target);
        }
        // OpenGL may give the same name to a later texture, so the state must not keep it. Until
        // the next SetState, drawing uses vertex colours alone.
        if (state_.texture == texture) state_.texture = 0;
        glDeleteTextures(1, &texture);
        sizes_.erase(texture);
        ApplyState();
    }

    // Sizes below 1 are raised to 1. Asking for the present size returns early and keeps the
    // picture.
    void SetScreenSize(int32_t width, int32_t height) override {
        width = std::max(width, 1);
        height = std::max(height, 1);
        if (screenTexture_ && screen_.width == width && screen_.height == height) return;
        Flush();
        if (!screenTexture_) {
            glGenTextures(1, &screenTexture_);
            glGenFramebuffers(1, &screen_.framebuffer);
        }
        glBindTexture(GL_TEXTURE_2D, screenTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, kTextureFormat, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, screen_.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenTexture_, 0);
        screen_.width = width;
        screen_.height = height;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // current_ is a copy, so it must be refreshed here or ReadPixels would go on checking
        // against the old size.
        if (onScreen_) current_ = screen_;
        glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
        RebindTexture();
    }

    // Accepts 0 or a texture created as a render target. Anything else returns false and leaves
    // both the target and the pending batch alone. The viewport and projection are not adapted to
    // the new target.
    bool SetTarget(TextureHandle target) override {
        Target next = screen_;
        if (target != 0) {
            const auto found = targets_.find(target);
            if (found == targets_.end()) return false;
            next = found->second;
        }
        Flush();
        current_ = next;
        onScreen_ = target == 0;
        glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
        return true;
    }

    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override {
        Flush();
        viewport_ = {x, y, width, height};
        glViewport(x, y, width, height);
    }

    // Uniforms belong to a program, so all three must receive the matrix. The last one stays
    // selected, which does no harm because Flush selects its own.
    void SetProjection(const Matrix4& projection) override {
        Flush();
        for (size_t mode = 0; mode < 3; ++mode) {
            glUseProgram(programs_[mode]);
            glUniformMatrix4fv(projectionLocations_[mode], 1, GL_FALSE, projection.data());
        }
    }

    // An equal state returns early so that the batch can keep growing. Otherwise Flush must run
    // before state_ is overwritten, because it picks its program from state_.
    void SetState(const RenderState& state) override {
        if (state == state_) return;
        Flush();
        state_ = state;
        ApplyState();
    }

    void Draw(PrimitiveKind kind, std::span<const RVertex> v) override {
        const BatchKind base = BaseKind(kind);
        if (base != batchKind_) {
            Flush();
            batchKind_ = base;
        }
        const size_t n = v.size();
        const size_t before = batch_.size();
        switch (kind) {
            case PrimitiveKind::Points: batch_.insert(batch_.end(), v.begin(), v.end()); break;
            // Vertices that do not complete a line are dropped: of 5, the first 4 are kept.
            // Triangles do the same in threes, so 8 vertices become 6.
            case PrimitiveKind::Lines: batch_.insert(batch_.end(), v.begin(), v.begin() + ptrdiff_t(n / 2 * 2)); break;
            case PrimitiveKind::Triangles: batch_.insert(batch_.end(), v.begin(), v.begin() + ptrdiff_t(n / 3 * 3)); break;
            // Each vertex after the first ends one line, so a strip of 4 becomes 3 lines with 6
            // vertices.
            case PrimitiveKind::LineStrip:
                for (size_t i = 1; i < n; ++i) {
                    batch_.push_back(v[i - 1]);
                    batch_.push_back(v[i]);
                }
                break;
            // Vertices 0 to 3 become the triangles 0,1,2 and 1,2,3. Their winding alternates,
            // which makes no difference while face culling is off.
            case PrimitiveKind::TriangleStrip:
                for (size_t i = 2; i < n; ++i) batch_.insert(batch_.end(), {v[i - 2], v[i - 1], v[i]});
                break;
            // Vertices 0 to 3 become 0,1,2 and 0,2,3: six vertices, which the code below treats as
            // a quad.
            case PrimitiveKind::TriangleFan:
                for (size_t i = 2; i < n; ++i) batch_.insert(batch_.end(), {v[0], v[i - 1], v[i]});
                break;
        }
        const size_t added = batch_.size() - before;
        if (added == 0) return;
        // A quad (two triangles) keeps a range of its own; everything else joins the range
        // before it unless that is a quad.
        const bool quad = base == BatchKind::Triangles && added == 6;
        // Triangle draws adding 3, 6, 3 and 9 vertices give the ranges (first 0, count 3), (3, 6)
        // and (9, 12): the quad stands alone, the next 3 start a new range after it and the last 9
        // join them.
        if (rangeFirst_.empty() || quad || lastRangeQuad_) {
            rangeFirst_.push_back(GLint(before));
            rangeCount_.push_back(GLsizei(added));
        } else {
            rangeCount_.back() += GLsizei(added);
        }
        lastRangeQuad_ = quad;
        // Once a vertex of another colour or alpha has come in, the flag stays false until Flush
        // resets it, so later calls skip the scan.
        if (batchWhite_)
            batchWhite_ = std::all_of(v.begin(), v.end(), [](const RVertex& vertex) { return vertex.colour == 0xFFFFFFFF; });
    }

    void Clear(uint32_t argb) override {
        Flush();
        // glClear ignores the viewport, so the scissor rectangle confines it. It must be off again
        // afterwards, or it would also cut off later drawing and blits.
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        // For 0x80FF0000 this gives red 1, green 0, blue 0 and alpha 128/255. Clearing does not
        // blend, so that alpha is stored as it is.
        glClearColor(float((argb >> 16) & 255) / 255.0f, float((argb >> 8) & 255) / 255.0f, float(argb & 255) / 255.0f,
                     float(argb >> 24) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    bool ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint8_t>& bgra) override {
        // The rectangle may touch the edge: on a target 640 wide, x = 600 with width 40 passes and
        // width 41 does not. A refusal leaves `bgra` unchanged.
        if (x < 0 || y < 0 || width < 1 || height < 1 || x + width > current_.width || y + height > current_.height)
            return false;
        Flush();
        bgra.assign(size_t(width) * size_t(height) * 4, 0);
        // No rows are swapped, because row 0 of a target already holds its top row.
        glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
        return glGetError() == GL_NO_ERROR;
    }

    // A blit bypasses shaders and blending, so pixels arrive with their alpha unchanged. If either
    // handle is not a target, nothing happens.
    void CopyRectangle(TextureHandle source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                       TextureHandle dest, int32_t dx, int32_t dy) override {
        const Target* from = TargetOf(source);
        const Target* to = TargetOf(dest);
        if (!from || !to) return;
        Flush();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from->framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->framebuffer);
        glBlitFramebuffer(sx, sy, sx + width, sy + height, dx, dy, dx + width, dy + height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    }

    // One draw call. Its quads go as separate ranges of one glMultiDrawArrays: llvmpipe
    // sets each range up on its own and recognises two triangles that form an upright
    // rectangle, which it fills far faster than triangles (blits them when texels meet
    // pixels one to one). A batch whose vertices are all opaque white is drawn with the
    // texture alone, the same pixels without a multiplication, which llvmpipe runs on
    // its 8-bit path.
    void Flush() override {
        // Callers can flush freely: an empty batch costs no draw call and is not counted.
        if (batch_.empty()) return;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(RVertex)), batch_.data(), GL_STREAM_DRAW);
        const GLenum mode = batchKind_ == BatchKind::Points ? GL_POINTS
                            : batchKind_ == BatchKind::Lines ? GL_LINES
                                                              : GL_TRIANGLES;
        // Mode() depends on batchWhite_, so it must be read before the reset below.
        glUseProgram(programs_[Mode()]);
        if (rangeFirst_.size() == 1) glDrawArrays(mode, 0, GLsizei(batch_.size()));
        else glMultiDrawArrays(mode, rangeFirst_.data(), rangeCount_.data(), GLsizei(rangeFirst_.size()));
        // Clearing keeps the vectors' memory for the next batch. batchKind_ also stays, so more
        // primitives of the same kind simply start filling again.
        batch_.clear();
        rangeFirst_.clear();
        rangeCount_.clear();
        lastRangeQuad_ = false;
        batchWhite_ = true;
        ++drawCalls_;
    }

    int32_t DrawCallsLastFrame() const override { return lastFrameDrawCalls_; }

    void PresentScreen(int32_t windowWidth, int32_t windowHeight, const WindowRect& dest, uint32_t outside,
                       bool interpolate) override {
        Flush();
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        // Red is in the low byte here, the reverse of the order Clear takes.
        glClearColor(float(outside & 255) / 255.0f, float((outside >> 8) & 255) / 255.0f,
                     float((outside >> 16) & 255) / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen_.framebuffer);
        // The window's rows run from the bottom: the screen is turned upright here.
        const int32_t top = windowHeight - dest.y;
        // With a window 600 high and `dest` at y 50 and height 480, screen row 0 lands at 550 and
        // the last edge at 70. The descending order is what flips the picture.
        glBlitFramebuffer(0, 0, screen_.width, screen_.height, dest.x, top, dest.x + dest.width, top - dest.height,
                          GL_COLOR_BUFFER_BIT, interpolate ? GL_LINEAR : GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
        // The viewport is not part of a framebuffer, so the one set for the window has to be
        // undone by hand.
        glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        EndFrame();
    }

    void EndFrame() override {
        // Comes before the counter is read, so the last batch counts towards the frame that drew
        // it.
        Flush();
        lastFrameDrawCalls_ = drawCalls_;
        drawCalls_ = 0;
    }

private:
    // Null for unknown handles and for textures that were not created as render targets. The
    // pointer into the map holds until that texture is freed.
    const Target* TargetOf(TextureHandle texture) const {
        if (texture == 0) return &screen_;
        const auto found = targets_.find(texture);
        return found == targets_.end() ? nullptr : &found->second;
    }

    // Uploads use the same texture unit as drawing, so they end with this; otherwise the next
    // batch would sample the uploaded texture.
    void RebindTexture() { glBindTexture(GL_TEXTURE_2D, state_.texture); }

    // Copies state_ into OpenGL. Pending vertices must have been sent beforehand, as they would
    // otherwise be drawn with the new settings.
    void ApplyState() {
        RebindTexture();
        const GLint filter = state_.interpolate ? GL_LINEAR : GL_NEAREST;
        const GLint wrap = state_.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, wrap);
        glBlendFunc(BlendFactorGl(state_.blend_source), BlendFactorGl(state_.blend_dest));
    }

    // The program of the pending batch: vertex colour; texture x vertex colour; texture.
    size_t Mode() const { return state_.texture == 0 ? 0 : state_.modulate && !batchWhite_ ? 1 : 2; }

    std::array<GLuint, 3> programs_{};
    std::array<GLint, 3> projectionLocations_{-1, -1, -1};
    GLuint vertexArray_ = 0, vertexBuffer_ = 0, sampler_ = 0;
    GLint maxTexture_ = 0;
    GLuint screenTexture_ = 0;
    Target screen_;
    Target current_;
    // Whether current_ is a copy of screen_ and has to follow a change of its size.
    bool onScreen_ = true;
    // Starts empty, and Clear fills only this rectangle, so SetViewport has to come first.
    WindowRect viewport_;
    // Framebuffers of the render-target textures; each key is also in sizes_.
    std::unordered_map<GLuint, Target> targets_;
    std::unordered_map<GLuint, WindowRect> sizes_;  // width and height of each texture
    RenderState state_;
    BatchKind batchKind_ = BatchKind::None;
    std::vector<RVertex> batch_;
    std::vector<GLint> rangeFirst_;  // the batch's ranges, for glMultiDrawArrays
    std::vector<GLsizei> rangeCount_;
    bool lastRangeQuad_ = false;
    bool batchWhite_ = true;  // every vertex of the batch opaque white
    int32_t drawCalls_ = 0, lastFrameDrawCalls_ = 0;
};

}  // namespace

// Pass an empty `error`. A failure without a message of its own, such as a GL error during setup,
// gets a general one here.
std::unique_ptr<GlRenderer> CreateGlRenderer(std::string& error) {
    auto renderer = std::make_unique<GlRendererImpl>();
    if (!renderer->Init(error)) {
        if (error.empty()) error = "the OpenGL state could not be set up";
        return nullptr;
    }
    return renderer;
}

}  // namespace quillon::platform
