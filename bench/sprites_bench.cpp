// Sprites on screen: N instances of a 16 x 16 sprite moving with speed and direction and
// bouncing off the room's edges, drawn every step, headless, without vertical
// synchronisation. Runs the game in-process as the main loop does (a step, then the
// frame presented) and prints frames per second and draw calls per frame.
//   bench_sprites N FRAMES
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "app/Builtin_Tables.h"
#include "app/Runner_Form.h"
#include "graphics/Graphics_D3D.h"
#include "platform/Platform.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "support/Support_Stream.h"
#include "writer/Game_Writer.h"
#include "writer/Resource_Writer.h"

using namespace quillon;

namespace {

// A filled disc, opaque inside and transparent outside.
pack::SpriteRecord Ball() {
    pack::SpriteRecord sprite;
    sprite.origin_x = sprite.origin_y = 8;
    pack::ImageRecord image;
    image.width = image.height = 16;
    pack::MaskRecord mask;
    mask.width = mask.height = 16;
    mask.right = mask.bottom = 15;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = (x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) <= 64;
            image.pixels.insert(image.pixels.end(), {60, 200, 255, uint8_t(inside ? 255 : 0)});
            mask.bits.push_back(inside);
        }
    }
    sprite.subimages = {image};
    sprite.masks = {mask};
    return sprite;
}

pack::Bytes BenchGame(int count) {
    pack::GameResources game = pack::EmptyGame();
    game.sprites.slots = {pack::Named<pack::SpriteRecord>{"spr_ball", Ball()}};
    pack::ObjectRecord ball;
    ball.sprite = 0;
    ball.events = {pack::CodeEventRecord(0, 0, "speed = 1 + random(3); direction = random(360);"),
                   // Intersect boundary: turn back towards the room.
                   pack::CodeEventRecord(7, 1, "if (bbox_left < 0) hspeed = abs(hspeed);"
                               "if (bbox_right >= room_width) hspeed = -abs(hspeed);"
                               "if (bbox_top < 0) vspeed = abs(vspeed);"
                               "if (bbox_bottom >= room_height) vspeed = -abs(vspeed);")};
    game.objects.slots = {pack::Named<pack::ObjectRecord>{"obj_ball", ball}};
    pack::RoomRecord& room = game.rooms.slots[0]->record;
    room.width = 640;
    room.height = 480;
    room.creation_code = "repeat (" + std::to_string(count) +
                         ") instance_create(8 + random(624), 8 + random(464), obj_ball);";
    pack::GameFile file;
    file.sections = pack::WriteSections(game);
    std::mt19937 random(3);
    return pack::WriteGameData(file, random);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 300;
    platform::ChooseBackend(true);
    RegisterBuiltins();
    CStream stream(BenchGame(count));
    stream.Seek(4);  // after the magic number
    if (!ReadGameData(stream) || !PrepareGame()) return 1;
    Control().running = true;
    StartGame();
    HandlePendingChange();
    const auto frame = [] {
        DoStep();
        PresentFrame();
        HandlePendingChange();
    };
    for (int i = 0; i < 30; ++i) frame();  // warm-up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d instances: %.1f frames per second, %d draw calls per frame\n", count, frames / seconds,
                Device()->DrawCallsLastFrame());
    EndGame();
    CleanUp();
    return 0;
}
