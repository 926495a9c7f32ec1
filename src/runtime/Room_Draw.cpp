/*
 * Brings up the window, device and textures for a game, draws the current room and plays the
 * animation between two rooms. PrepareGraphics has to succeed first, since DrawScreen does nothing
 * without a device. DrawScreen moves the views, sorts instances and tiles, and calls DrawRoom for
 * each visible view or once for the whole room. For a room change, PrepareTransition draws the old
 * room into one surface and leaves a second one as the target; PlayTransition then blends the two
 * and frees them. The tables at the end give scripts access to the room, layer and view fields
 * that DrawScreen reads.
 */
#include "runtime/Room_Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "code/RValue.h"
#include "code/Variable_BuiltIn.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Display.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "platform/Message_Box.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Object_Class.h"
#include "resources/Sprite_Main.h"
#include "runner/Option_Main.h"
#include "runtime/Event_Main.h"
#include "runtime/IO_Main.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"

namespace quillon {

namespace {

const char* const kNoDevice =
    "Failed to initialize drawing surfaces. Please check that your graphics card meets the minimum requirements and "
    "that your drivers are up-to-date. If your graphics card has little memory, try switching your computer to a "
    "lower resolution.";

// Draw depths fall from far to near. Items are capped at 11000, so a tile of depth 20000 still
// lies in front of the background layers at 12000.
constexpr double kBackgroundDepth = 12000, kForegroundDepth = -12000, kMaxItemDepth = 11000;

}  // namespace

// Order matters: the window is opened before the device is created, and the device before the
// textures. Both failures show the player the same message; the window's own error text goes to
// stderr.
bool PrepareGraphics() {
    const GameSettings& settings = Settings();
    std::string error;
    if (!OpenGameWindow(error)) {
        std::fprintf(stderr, "quillon: %s\n", error.c_str());
        platform::ShowMessageBox(kNoDevice, true);
        return false;
    }
    if (settings.set_resolution)
        ChangeDisplayModeFromSettings(settings.colour_depth, settings.resolution, settings.frequency);
    RWindowState& window = WindowState();
    window.caption.clear();
    window.visible = false;
    window.form->SetVisible(false);
    ApplyWindowLayout();
    SetRegionSize(8, 8, true);
    SetRegionScale(settings.scaling / 100.0, true);
    window.sizeable = settings.allow_resize;
    window.stay_on_top = settings.stay_on_top;
    window.colour = settings.outside_colour;
    window.show_border = !settings.no_border;
    window.show_icons = !settings.no_buttons;
    window.full_screen = settings.start_fullscreen;
    ApplyWindowLayout();
    // The render states start afresh with the game.
    ReleaseDevice();
    DeviceState() = RDeviceState{};
    if (!CreateDevice(640, 480, settings.vsync)) {
        platform::ShowMessageBox(kNoDevice, true);
        return false;
    }
    // Set after the reset above, which would put it back to its default.
    DeviceState().interpolate = settings.interpolate_pixels;
    ResetDrawState();
    CreateResourceTextures();
    return true;
}

// Drops the texture ids without freeing them; SpriteSubimageTexture then gives -1 until textures
// are made again.
void ReleaseGraphics() {
    ResetGameWindow();
    ResetDrawState();
    DeviceState() = RDeviceState{};
    ForgetResourceTextures();
}

void CreateResourceTextures() {
    // Ids held from an earlier device name nothing now, or another texture: dropped
    // unfreed before the new ones are made.
    ForgetResourceTextures();
    for (int32_t i = 0; i < Backgrounds().Count(); ++i) {
        if (CBackground* background = Backgrounds().Get(i)) background->CreateTexture();
    }
    for (int32_t i = 0; i < Sprites().Count(); ++i) {
        if (CSprite* sprite = Sprites().Get(i)) sprite->CreateTextures();
    }
    CreateAllFontTextures();
}

void ForgetResourceTextures() {
    for (int32_t i = 0; i < Sprites().Count(); ++i) {
        if (CSprite* sprite = Sprites().Get(i)) sprite->textures.clear();
    }
    for (int32_t i = 0; i < Backgrounds().Count(); ++i) {
        if (CBackground* background = Backgrounds().Get(i)) background->texture = -1;
    }
    ForgetFontTextures();
}

// A negative subimg means the instance's own image_index, rounded down, or 0 without an instance;
// other values are rounded to the nearest. The result wraps round the number of images: with 4
// images, 6 gives 2, and an image_index of -1 gives 3. A sprite without textures yields -1, which
// also keeps the modulo from dividing by zero.
int32_t SpriteSubimageTexture(const CSprite& sprite, CInstance* self, double subimg) {
    const int32_t count = int32_t(sprite.textures.size());
    if (count == 0) return -1;
    int64_t index = subimg < 0 ? (self ? int64_t(std::floor(self->image_index)) : 0) : RoundToInt(subimg);
    index %= count;
    if (index < 0) index += count;
    return sprite.textures[size_t(index)];
}

void DrawSpriteExt(int32_t sprite, double subimg, double x, double y, double xscale, double yscale, double angle,
                   int64_t colour, double alpha, CInstance* self) {
    const CSprite* s = Sprites().Get(sprite);
    if (!s) return;
    DrawTextureTransformed(SpriteSubimageTexture(*s, self, subimg), x, y, xscale, yscale, angle,
                           DeviceColour(colour, alpha), s->origin_x, s->origin_y);
}

// Fits window and device to the room, or with views to the area from (0, 0) that holds the visible
// ports, at least 8 by 8: ports of 320 by 240 at x 0 and x 320 give 640 by 240. The screen size
// caps both.
void SizeWindowForRoom() {
    const CRoomState* room = CurrentRoom();
    if (!room) return;
    const CRoom& r = room->settings;
    int32_t width = r.width, height = r.height;
    if (r.views_enabled) {
        width = height = 8;
        for (const CView& view : r.views) {
            if (!view.visible) continue;
            width = std::max(width, view.port_x + view.port_width);
            height = std::max(height, view.port_y + view.port_height);
        }
    }
    width = std::min(width, ScreenWidth());
    height = std::min(height, ScreenHeight());
    // Stored before the early return, since two rooms of different size can need the same window
    // size.
    DrawState().room_width = r.width;
    DrawState().room_height = r.height;
    const RWindowState& window = WindowState();
    if (width == window.region_w && height == window.region_h) return;
    SetRegionSize(width, height, true);
    WindowDefault();
    SetDeviceRegion(width, height);
}

namespace {

// The first live instance a view follows: an instance id, or an object's family.
CInstance* FollowedInstance(CRoomState& room, int32_t object) {
    if (object >= 100000) return FindInstanceById(object, true);
    for (CInstance* instance : room.lists.Family(object)) {
        if (!instance->core.destroyed) return instance;
    }
    return nullptr;
}

// Moves one edge of a view towards the followed position within the border, inside
// the room, at most `speed` pixels (no limit when negative).
int32_t FollowEdge(int32_t edge, int32_t size, int32_t border, int32_t speed, int32_t position, int32_t roomSize) {
    // With edge 100, size 320 and border 32, position 400 comes too near the far side, so the
    // target is 400 + 32 - 320 = 112; position 120 gives 120 - 32 = 88. A border of half the size
    // or more centres the view instead.
    int32_t target = edge;
    if (2 * border >= size) target = position - size / 2;
    else if (position - border < edge) target = position - border;
    else if (edge + size < position + border) target = position + border - size;
    if (target < 0) target = 0;
    // Comes second of the two bounds, so a view larger than the room is lined up with the room's
    // far edge: size 640 in a room of 320 gives -320.
    if (target + size > roomSize) target = roomSize - size;
    // The speed also limits moves that the room bounds ask for. With edge 100, target 112 and
    // speed 4 the view reaches 104 in this call; speed 0 holds it still.
    if (speed >= 0 && std::abs(target - edge) > speed) target = target > edge ? edge + speed : edge - speed;
    return target;
}

// Writes the new corner into the room's settings. It runs on each DrawScreen, so an additional
// screen_redraw moves a view with a speed limit one portion further.
void FollowViews(CRoomState& room) {
    CRoom& r = room.settings;
    if (!r.views_enabled) return;
    for (CView& view : r.views) {
        if (!view.visible || view.followed_object < 0) continue;
        const CInstance* followed = FollowedInstance(room, view.followed_object);
        if (!followed) continue;
        const int32_t px = int32_t(RoundToInt(followed->x)), py = int32_t(RoundToInt(followed->y));
        view.view_x = FollowEdge(view.view_x, view.view_width, view.horizontal_border, view.horizontal_speed, px, r.width);
        view.view_y = FollowEdge(view.view_y, view.view_height, view.vertical_border, view.vertical_speed, py, r.height);
    }
}

void SortTiles(std::vector<RTile>& tiles) {
    const auto deeper = [](const RTile& a, const RTile& b) { return a.depth > b.depth; };
    // Spares the sort while the order still holds. The sort is stable, so tiles of equal depth
    // keep their order.
    if (std::is_sorted(tiles.begin(), tiles.end(), deeper)) return;
    std::stable_sort(tiles.begin(), tiles.end(), deeper);
}

struct DrawRect {
    double left, top, right, bottom;
};

// DrawRoom calls it before the items for the background layers and after them for the foreground
// ones. draw_depth returns to 0 so that the layer depth does not leak into later drawing.
void DrawLayers(const CRoom& room, bool foreground, const DrawRect& rect) {
    DrawState().draw_depth = foreground ? kForegroundDepth : kBackgroundDepth;
    for (const CBack& layer : room.backgrounds) {
        if (!layer.visible || layer.foreground != foreground) continue;
        const CBackground* background = Backgrounds().Get(layer.background_index);
        if (!background) continue;
        const TileCover cover{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                              layer.tile_horizontally, layer.tile_vertically};
        DrawTextureTiled(background->texture, layer.x, layer.y, layer.xscale, layer.yscale,
                         DeviceColour(layer.blend_colour, layer.alpha), 0, 0, cover);
    }
    DrawState().draw_depth = 0;
}

void DrawTile(const RTile& tile, const DrawRect& rect) {
    double x1 = tile.x, x2 = tile.x + tile.width * tile.xscale;
    double y1 = tile.y, y2 = tile.y + tile.height * tile.yscale;
    // A negative scale runs the tile to the left or upwards: x 100, width 32 and xscale -1 span
    // 100 to 68, swapped to 68 to 100 for the test. The drawing below still uses the tile's own
    // corner and signed scale.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 < rect.left || x1 > rect.right || y2 < rect.top || y1 > rect.bottom) return;
    const CBackground* background = Backgrounds().Get(tile.background_index);
    if (!background) return;
    DrawTexturePart(background->texture, tile.left, tile.top, tile.width, tile.height, tile.x, tile.y, tile.xscale,
                    tile.yscale, 0, QuadColours::All(DeviceColour(tile.blend_colour, tile.alpha)));
}

void DrawInstance(CInstance* instance) {
    if (ObjectHasEvent(instance->object_index, ev_draw, 0)) {
        PerformEvent(instance, instance, ev_draw, 0);
        return;
    }
    // Rounded down here because SpriteSubimageTexture rounds to the nearest: 2.7 must show image
    // 2, not 3.
    DrawSpriteExt(instance->sprite_index, std::floor(instance->image_index), instance->x, instance->y,
                  instance->image_xscale, instance->image_yscale, instance->image_angle, instance->image_blend,
                  instance->image_alpha, instance);
}

// Relies on DrawScreen having sorted both lists by decreasing depth, since it merges them in one
// pass.
void DrawRoom(CRoomState& room, const DrawRect& rect) {
    const CRoom& r = room.settings;
    if (r.show_background_colour) DrawClear(DeviceColour(r.background_colour, 1));
    DrawLayers(r, false, rect);
    // Tiles and instances merged by decreasing depth; at equal depth the instance first.
    const std::vector<CInstance*> instances = room.lists.instances;
    const std::vector<RTile>& tiles = r.tiles;
    size_t i = 0, j = 0;
    while (i < tiles.size() || j < instances.size()) {
        // Tested when its turn comes, so an instance that an earlier draw event destroyed or hid
        // is left out.
        if (j < instances.size() && (instances[j]->core.destroyed || !instances[j]->visible)) {
            ++j;
            continue;
        }
        if (i < tiles.size() && !tiles[i].visible) {
            ++i;
            continue;
        }
        // Strictly greater lets an instance win a tie: a tile at 1000 and instances at 1000 and 0
        // are drawn as instance, tile, instance.
        if (j >= instances.size() || (i < tiles.size() && tiles[i].depth > instances[j]->depth)) {
            DrawState().draw_depth = std::min(tiles[i].depth, kMaxItemDepth);
            DrawTile(tiles[i++], rect);
        } else {
            DrawState().draw_depth = std::min(instances[j]->depth, kMaxItemDepth);
            DrawInstance(instances[j++]);
        }
    }
    DrawLayers(r, true, rect);
    const RGameState& game = GameState();
    // The cursor goes over the foreground layers, once in each view drawn. step_count as the image
    // number animates it by one image a step: count 7 with a 4-image sprite shows image 3.
    if (Sprites().Exists(game.cursor_sprite)) {
        DrawState().draw_depth = kForegroundDepth;
        double x = 0, y = 0;
        MouseRoomPosition(x, y);
        DrawSpriteExt(game.cursor_sprite, Control().step_count, x, y, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    }
    DrawState().draw_depth = 0;
}

std::string Caption(const CRoom& room) {
    const RGameState& game = GameState();
    std::string caption = room.caption;
    // A score of 0 stays hidden until a script assigns show_score, which SetShowScore records;
    // from 1 up show_score alone is enough.
    if (game.show_score && (game.show_score_assigned || game.score >= 1)) caption += " " + game.caption_score + std::to_string(game.score);
    if (game.show_lives) caption += " " + game.caption_lives + std::to_string(game.lives);
    if (game.show_health) caption += " " + game.caption_health + std::to_string(RoundToInt(game.health));
    return caption;
}

}  // namespace

// Views are moved before they are mapped and drawn, and the sorting must precede DrawRoom's merge.
// Nothing is presented here: screen_redraw does that itself afterwards, while PrepareTransition
// draws into a surface instead.
void DrawScreen() {
    CRoomState* room = CurrentRoom();
    if (!room || !Device()) return;
    FollowViews(*room);
    room->lists.SortByDepth();
    SortTiles(room->settings.tiles);
    CRoom& r = room->settings;
    DrawState().room_width = r.width;
    DrawState().room_height = r.height;
    RGameState& game = GameState();
    RWindowState& window = WindowState();
    // Cleared first so that a view that is no longer visible does not keep the mapping of an
    // earlier frame.
    for (RViewMapping& mapping : window.views) mapping = RViewMapping{};
    const RDeviceState& device = DeviceState();
    if (r.views_enabled) {
        DrawClear(DeviceColour(Settings().outside_colour, 1));
        for (int32_t v = 0; v < kRoomViewCount; ++v) {
            const CView& view = r.views[size_t(v)];
            if (!view.visible) continue;
            // Set before drawing: scripts run by draw events can read it, and PixelAt converts
            // room points through it.
            game.view_current = v;
            window.views[size_t(v)] = {true, double(view.view_x), double(view.view_y), double(view.view_width),
                                       double(view.view_height), double(view.port_x), double(view.port_y),
                                       double(view.port_width), double(view.port_height), view.angle};
            SetViewport(view.port_x, view.port_y, view.port_width, view.port_height);
            SetProjection(view.view_x, view.view_y, view.view_width, view.view_height, view.angle);
            DrawRect rect{double(view.view_x), double(view.view_y), double(view.view_x + view.view_width),
                          double(view.view_y + view.view_height)};
            // A turned view shows parts outside its upright rectangle. Half the other side is
            // added at each edge, so the half extent becomes half width plus half height, which is
            // never less than the half diagonal and so enough for any angle. A view of 320 by 240
            // at (0, 0) gives (-120, -160) to (440, 400).
            if (std::fabs(view.angle) >= 0.01) {
                rect = {double(view.view_x - view.view_height / 2), double(view.view_y - view.view_width / 2),
                        double(view.view_x + view.view_width + view.view_height / 2),
                        double(view.view_y + view.view_height + view.view_width / 2)};
            }
            DrawRoom(*room, rect);
        }
        // Back to the full device, so drawing after the views is not confined to the last port.
        SetViewport(0, 0, device.device_w, device.device_h);
        SetProjection(0, 0, device.device_w, device.device_h, 0);
    } else {
        game.view_current = 0;
        SetViewport(0, 0, std::min(r.width, device.device_w), std::min(r.height, device.device_h));
        SetProjection(0, 0, std::min(r.width, device.device_w), std::min(r.height, device.device_h), 0);
        DrawRoom(*room, {0, 0, double(r.width), double(r.height)});
    }
    SetWindowCaption(Caption(r));
    game.view_current = 0;
}

namespace {

struct RTransitionState {
    int32_t old_image = -1, new_image = -1;  // surfaces
};

RTransitionState& Transition() {
    static RTransitionState state;
    return state;
}

int32_t SurfaceTexture(int32_t surface) {
    const RSurface* s = GetSurface(surface);
    return s ? s->texture_id : -1;
}

// A rectangle of a surface at its own place, shifted by (dx, dy).
void DrawImagePart(int32_t surface, double left, double top, double width, double height, double dx = 0,
                   double dy = 0) {
    if (width <= 0 || height <= 0) return;
    DrawTexturePart(SurfaceTexture(surface), left, top, width, height, left + dx, top + dy, 1, 1, 0,
                    QuadColours::All(0xFFFFFFFF));
}

void DrawImage(int32_t surface, double dx, double dy, double alpha = 1) {
    DrawTextureTransformed(SurfaceTexture(surface), dx, dy, 1, 1, 0, DeviceColour(0xFFFFFF, alpha), 0, 0);
}

// Kinds 1 ... 4: the part of the new image at the left, right, top or bottom edge.
void DrawWipe(int32_t kind, int32_t image, double f, double w, double h) {
    // Whole pixels: w 640 and f 0.25 give a strip of 160, x 0 to 160 for kind 1 and 480 to 640 for
    // kind 2. The image stays in place and is uncovered.
    const double pw = double(RoundToInt(w * f)), ph = double(RoundToInt(h * f));
    switch (kind) {
        case 1: DrawImagePart(image, 0, 0, pw, h); break;
        case 2: DrawImagePart(image, w - pw, 0, pw, h); break;
        case 3: DrawImagePart(image, 0, 0, w, ph); break;
        default: DrawImagePart(image, 0, h - ph, w, ph); break;
    }
}

}  // namespace

// Draws one frame, f running from 0 (old image a) to 1 (new image b). Kinds 1 to 4 wipe, 5 opens a
// box from the centre, 6 to 9 slide over the old image, 10 to 13 use stripes, 14 to 17 push the
// old image out, 18 and 19 spin in, 20 fades over and 21 fades through black. Only the stripes use
// steps.
void DrawTransitionFrame(int32_t kind, int32_t a, int32_t b, double f, int32_t steps) {
    const RDeviceState& device = DeviceState();
    const double w = device.device_w, h = device.device_h;
    const double sw = double(RoundToInt(w * f)), sh = double(RoundToInt(h * f));
    if (kind != 21 && !(kind >= 10 && kind <= 17)) DrawImage(a, 0, 0);
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 4: DrawWipe(kind, b, f, w, h); break;
        case 5: {
            const double x = double(RoundToInt((w - w * f) * 0.5)), y = double(RoundToInt((h - h * f) * 0.5));
            DrawImagePart(b, x, y, sw, sh);
            break;
        }
        // At f 0.25 and w 640 the new image sits at -480, so 160 pixels of its right side show.
        case 6: DrawImage(b, -(w - sw), 0); break;
        case 7: DrawImage(b, w - sw, 0); break;
        case 8: DrawImage(b, 0, -(h - sh)); break;
        case 9: DrawImage(b, 0, h - sh); break;
        case 10:
        case 11:
        case 12:
        case 13: {
            const int32_t s = std::max(steps, 1);
            // k is the frame number. Up to half, one more stripe appears each frame; after that a
            // wipe fills the gaps. With 10 steps and k 7 the wipe stands at (7 - 5) / 5 = 0.4.
            // half is 0 only for a single step, where k is 0 or already s, so the division is not
            // reached.
            const int64_t k = RoundToInt(f * s), half = s / 2;
            if (k == s) {
                DrawImage(b, 0, 0);
                break;
            }
            if (half >= k) DrawImage(a, 0, 0);
            else {
                DrawImage(a, 0, 0);
                DrawWipe(kind - 9, b, double(k - half) / double(half), w, h);
            }
            const bool vertical = kind <= 11;
            const double stripe = (vertical ? w : h) / s;
            // Stripes leave gaps of their own width: at w 640 and 10 steps they are 64 wide and
            // start at 0, 128, 256 and so on. With k 2, kind 10 shows i 0 to 2 and kind 11 shows i
            // 3 to 5, where i 5 begins at 640, just off the image.
            for (int64_t i = 0; i <= half; ++i) {
                const bool shown = (kind == 10 || kind == 12) ? i <= k : i >= half - k;
                if (!shown) continue;
                if (vertical) DrawImagePart(b, 2 * double(i) * stripe, 0, stripe, h);
                else DrawImagePart(b, 0, 2 * double(i) * stripe, w, stripe);
            }
            break;
        }
        // Both images move together and stay edge to edge: at f 0.25 and w 640 the old one starts
        // at 160 and the new one ends there.
        case 14: DrawImage(a, sw, 0), DrawImage(b, -(w - sw), 0); break;
        case 15: DrawImage(a, -sw, 0), DrawImage(b, w - sw, 0); break;
        case 16: DrawImage(a, 0, sh), DrawImage(b, 0, -(h - sh)); break;
        case 17: DrawImage(a, 0, -sh), DrawImage(b, 0, h - sh); break;
        case 18:
        case 19: {
            // One full turn, fast at first: f 0.25 is already 180 degrees at a quarter of the
            // width and height. It ends at 360 degrees and full size, upright.
            const double angle = 360 * std::sqrt(f) * (kind == 18 ? 1 : -1);
            DrawTextureTransformed(SurfaceTexture(b), w / 2, h / 2, f, f, angle, 0xFFFFFFFF, w / 2, h / 2);
            break;
        }
        case 20: DrawImage(b, 0, 0, f); break;
        case 21:
            DrawClear(0xFF000000);
            // The old image is gone by the middle and the new one comes in after it: f 0.25 and f
            // 0.75 both draw at alpha 0.5, and f 0.5 is plain black.
            if (f <= 0.5) DrawImage(a, 0, 0, 1 - 2 * f);
            else DrawImage(b, 0, 0, 2 * f - 1);
            break;
        default: break;
    }
}

// On success the second surface remains the target, so what is drawn next lands in it. On failure
// no image is left. An earlier pair has to be played or dropped first, as its ids are overwritten
// here.
bool PrepareTransition() {
    RTransitionState& t = Transition();
    const RDeviceState& device = DeviceState();
    t.old_image = CreateSurface(device.device_w, device.device_h);
    if (t.old_image < 0) return false;
    SetSurfaceTarget(t.old_image);
    // DrawScreen runs draw events; they start with no change pending, and the earlier value is put
    // back over anything they set.
    const int32_t pending = Control().pending;
    Control().pending = kNoChange;
    DrawScreen();
    Control().pending = pending;
    t.new_image = CreateSurface(device.device_w, device.device_h);
    if (t.new_image < 0) {
        DropTransition();
        return false;
    }
    SetSurfaceTarget(t.new_image);
    return true;
}

// new_image is made last, so it alone tells that both exist.
bool TransitionPrepared() { return Transition().new_image >= 0; }

void DropTransition() {
    RTransitionState& t = Transition();
    // The target goes back first, since the surface in use as target is about to be freed.
    ResetSurfaceTarget();
    FreeSurface(t.old_image);
    FreeSurface(t.new_image);
    t = RTransitionState{};
}

// Returns only after the whole animation. It draws steps + 1 frames, so that f takes both 0 and 1:
// 4 steps give 0, 0.25, 0.5, 0.75 and 1. Kinds outside 1 to 21 go to userFrame, which must then be
// callable and must not keep the surface ids, as both are freed at the end.
void PlayTransition(int32_t kind, int32_t steps, const TransitionFrame& userFrame) {
    const RTransitionState t = Transition();
    ResetSurfaceTarget();
    const RDeviceState& device = DeviceState();
    steps = std::max(steps, 1);
    for (int32_t count = 0; count <= steps; ++count) {
        const double f = double(count) / steps;
        if (kind >= 1 && kind <= 21) DrawTransitionFrame(kind, t.old_image, t.new_image, f, steps);
        else userFrame(t.old_image, t.new_image, device.device_w, device.device_h, f);
        PresentFrame();
    }
    DropTransition();
}

namespace {

// The room's background and view variables: fields of the current room, of layer
// `index` for the arrays; read as 0 and written to nothing between rooms.
template <auto Field>
bool GetRoomVariable(CInstance*, int64_t, RValue& out) {
    const CRoomState* room = CurrentRoom();
    out = 0.0;
    if (room) LoadVariable(room->settings.*Field, out);
    return true;
}
template <auto Field>
bool SetRoomVariable(CInstance*, int64_t, const RValue& value) {
    // Writes straight into the room's settings, so the next DrawScreen uses the value without a
    // further call.
    if (CRoomState* room = CurrentRoom()) StoreVariable(room->settings.*Field, value);
    return true;
}
// Layers is &CRoom::views or &CRoom::backgrounds, Field a field of its entries.
template <auto Layers, auto Field>
bool GetLayerVariable(CInstance*, int64_t index, RValue& out) {
    const CRoomState* room = CurrentRoom();
    out = 0.0;
    if (room) LoadVariable((room->settings.*Layers)[LayerIndex(index)].*Field, out);
    return true;
}
template <auto Layers, auto Field>
bool SetLayerVariable(CInstance*, int64_t index, const RValue& value) {
    if (CRoomState* room = CurrentRoom()) StoreVariable((room->settings.*Layers)[LayerIndex(index)].*Field, value);
    return true;
}
// background_width, background_height: the size of the layer's background (0 when it
// has none).
double BackgroundImageSize(int32_t background, bool width) {
    const CBackground* b = Backgrounds().Get(background);
    return b ? (width ? b->image.width : b->image.height) : 0;
}

template <bool Width>
bool GetBackgroundSize(CInstance* self, int64_t index, RValue& out) {
    RValue background;
    GetLayerVariable<&CRoom::backgrounds, &CBack::background_index>(self, index, background);
    out = BackgroundImageSize(int32_t(background.real()), Width);
    return true;
}
bool SetShowScore(CInstance*, int64_t, const RValue& value) {
    StoreVariable(GameState().show_score, value);
    // Marks any assignment, even of false, so that Caption shows a score of 0 once show_score is
    // on.
    GameState().show_score_assigned = true;
    return true;
}


void screen_redraw(CInstance*, CInstance*, int, RValue*, RValue&) {
    DrawScreen();
    PresentFrame();
}

void set_automatic_draw(CInstance*, CInstance*, int, RValue* args, RValue&) {
    Control().automatic_draw = args[0].real() >= 0.5;
}

// The colour at a room point through the view being drawn.
double PixelAt(double x, double y) {
    // Without views, room coordinates are used as they are. A point the current view cannot map,
    // or a failed capture, gives 0, which is also the value of black.
    double rx = x, ry = y;
    if (CurrentRoom() && CurrentRoom()->settings.views_enabled && !RoomToRegion(GameState().view_current, x, y, rx, ry))
        return 0;
    TBitmap32 pixel;
    if (!CaptureScreen(int32_t(RoundToInt(rx)), int32_t(RoundToInt(ry)), 1, 1, pixel)) return 0;
    // The byte order is turned round: pixel bytes 10, 20, 30 give 30 + 20 * 256 + 10 * 65536 =
    // 660510.
    return double(pixel.pixels[2] | (pixel.pixels[1] << 8) | (pixel.pixels[0] << 16));
}

void draw_getpixel(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = PixelAt(args[0].real(), args[1].real());
}

constexpr FunctionDef kRoomDrawFunctions[] = {
    {"screen_redraw", screen_redraw, 0},
    {"set_automatic_draw", set_automatic_draw, 1},
    {"draw_getpixel", draw_getpixel, 2},
};

// The background sizes, which are derived, and view_current, which DrawScreen sets, have no
// setter. cursor_sprite and the score, lives and health rows belong to GameState, not to the room,
// so they do not depend on a current room.
const VariableDef kRoomDrawVariables[] = {
    {"background_color", GetRoomVariable<&CRoom::background_colour>, SetRoomVariable<&CRoom::background_colour>},
    {"background_showcolor", GetRoomVariable<&CRoom::show_background_colour>, SetRoomVariable<&CRoom::show_background_colour>},
    {"background_visible", GetLayerVariable<&CRoom::backgrounds, &CBack::visible>, SetLayerVariable<&CRoom::backgrounds, &CBack::visible>},
    {"background_foreground", GetLayerVariable<&CRoom::backgrounds, &CBack::foreground>, SetLayerVariable<&CRoom::backgrounds, &CBack::foreground>},
    {"background_index", GetLayerVariable<&CRoom::backgrounds, &CBack::background_index>, SetLayerVariable<&CRoom::backgrounds, &CBack::background_index>},
    {"background_x", GetLayerVariable<&CRoom::backgrounds, &CBack::x>, SetLayerVariable<&CRoom::backgrounds, &CBack::x>},
    {"background_y", GetLayerVariable<&CRoom::backgrounds, &CBack::y>, SetLayerVariable<&CRoom::backgrounds, &CBack::y>},
    {"background_width", GetBackgroundSize<true>, nullptr},
    {"background_height", GetBackgroundSize<false>, nullptr},
    {"background_htiled", GetLayerVariable<&CRoom::backgrounds, &CBack::tile_horizontally>, SetLayerVariable<&CRoom::backgrounds, &CBack::tile_horizontally>},
    {"background_vtiled", GetLayerVariable<&CRoom::backgrounds, &CBack::tile_vertically>, SetLayerVariable<&CRoom::backgrounds, &CBack::tile_vertically>},
    {"background_xscale", GetLayerVariable<&CRoom::backgrounds, &CBack::xscale>, SetLayerVariable<&CRoom::backgrounds, &CBack::xscale>},
    {"background_yscale", GetLayerVariable<&CRoom::backgrounds, &CBack::yscale>, SetLayerVariable<&CRoom::backgrounds, &CBack::yscale>},
    {"background_hspeed", GetLayerVariable<&CRoom::backgrounds, &CBack::hspeed>, SetLayerVariable<&CRoom::backgrounds, &CBack::hspeed>},
    {"background_vspeed", GetLayerVariable<&CRoom::backgrounds, &CBack::vspeed>, SetLayerVariable<&CRoom::backgrounds, &CBack::vspeed>},
    {"background_blend", GetLayerVariable<&CRoom::backgrounds, &CBack::blend_colour>, SetLayerVariable<&CRoom::backgrounds, &CBack::blend_colour>},
    {"background_alpha", GetLayerVariable<&CRoom::backgrounds, &CBack::alpha>, SetLayerVariable<&CRoom::backgrounds, &CBack::alpha>},
    {"view_enabled", GetRoomVariable<&CRoom::views_enabled>, SetRoomVariable<&CRoom::views_enabled>},
    {"view_current", GetGame<&RGameState::view_current>, nullptr},
    {"view_visible", GetLayerVariable<&CRoom::views, &CView::visible>, SetLayerVariable<&CRoom::views, &CView::visible>},
    {"view_xview", GetLayerVariable<&CRoom::views, &CView::view_x>, SetLayerVariable<&CRoom::views, &CView::view_x>},
    {"view_yview", GetLayerVariable<&CRoom::views, &CView::view_y>, SetLayerVariable<&CRoom::views, &CView::view_y>},
    {"view_wview", GetLayerVariable<&CRoom::views, &CView::view_width>, SetLayerVariable<&CRoom::views, &CView::view_width>},
    {"view_hview", GetLayerVariable<&CRoom::views, &CView::view_height>, SetLayerVariable<&CRoom::views, &CView::view_height>},
    {"view_xport", GetLayerVariable<&CRoom::views, &CView::port_x>, SetLayerVariable<&CRoom::views, &CView::port_x>},
    {"view_yport", GetLayerVariable<&CRoom::views, &CView::port_y>, SetLayerVariable<&CRoom::views, &CView::port_y>},
    {"view_wport", GetLayerVariable<&CRoom::views, &CView::port_width>, SetLayerVariable<&CRoom::views, &CView::port_width>},
    {"view_hport", GetLayerVariable<&CRoom::views, &CView::port_height>, SetLayerVariable<&CRoom::views, &CView::port_height>},
    {"view_angle", GetLayerVariable<&CRoom::views, &CView::angle>, SetLayerVariable<&CRoom::views, &CView::angle>},
    {"view_hborder", GetLayerVariable<&CRoom::views, &CView::horizontal_border>, SetLayerVariable<&CRoom::views, &CView::horizontal_border>},
    {"view_vborder", GetLayerVariable<&CRoom::views, &CView::vertical_border>, SetLayerVariable<&CRoom::views, &CView::vertical_border>},
    {"view_hspeed", GetLayerVariable<&CRoom::views, &CView::horizontal_speed>, SetLayerVariable<&CRoom::views, &CView::horizontal_speed>},
    {"view_vspeed", GetLayerVariable<&CRoom::views, &CView::vertical_speed>, SetLayerVariable<&CRoom::views, &CView::vertical_speed>},
    {"view_object", GetLayerVariable<&CRoom::views, &CView::followed_object>, SetLayerVariable<&CRoom::views, &CView::followed_object>},
    {"cursor_sprite", GetGame<&RGameState::cursor_sprite>, SetGame<&RGameState::cursor_sprite>},
    {"show_score", GetGame<&RGameState::show_score>, SetShowScore},
    {"show_lives", GetGame<&RGameState::show_lives>, SetGame<&RGameState::show_lives>},
    {"show_health", GetGame<&RGameState::show_health>, SetGame<&RGameState::show_health>},
    {"caption_score", GetGame<&RGameState::caption_score>, SetGame<&RGameState::caption_score>},
    {"caption_lives", GetGame<&RGameState::caption_lives>, SetGame<&RGameState::caption_lives>},
    {"caption_health", GetGame<&RGameState::caption_health>, SetGame<&RGameState::caption_health>},
};

}  // namespace

std::span<const FunctionDef> RoomDrawFunctions() { return kRoomDrawFunctions; }

std::span<const VariableDef> RoomDrawVariables() { return kRoomDrawVariables; }

}  // namespace quillon
