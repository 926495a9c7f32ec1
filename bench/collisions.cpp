// The collision phase with thousands of moving instances, against the plain scan of
// every pair of every collision pair.
//
// For 500, 2,000 and 5,000 instances of two objects (each with collision events with
// both), spread at random over a room that keeps the density constant and moving at
// speed 2 in random directions, the same game runs the same steps headless without
// drawing twice: once with the runner's collision phase (a grid over the boxes), once
// with the all-pairs scan below. A second round makes the second object solid, so that
// the solid rule moves instances back and forth inside the phase. Prints the collision
// events counted by each and the steps per second; exits with status 1 when the counts
// or the final positions differ.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "app/Builtin_Tables.h"
#include "app/Runner_Form.h"
#include "code/Code_Function.h"
#include "platform/Platform.h"
#include "runtime/Event_Main.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Handle_Collision.h"
#include "runtime/Run_Main.h"
#include "support/Support_Stream.h"
#include "writer/Game_Writer.h"
#include "writer/Resource_Writer.h"

using namespace quillon;

namespace {

int64_t gEvents = 0;

void CountHit(CInstance*, CInstance*, int, RValue*, RValue&) { ++gEvents; }

// Every instance of object i's list against every instance of object c's list (each
// unordered pair once when i = c), in list order: the scan the grid must agree with.
void AllPairsScan() {
    CRoomInstances* lists = CurrentInstances();
    if (!lists) return;
    for (const auto& [i, c] : CollisionPairs()) {
        const size_t countI = lists->Exact(i).size(), countC = lists->Exact(c).size();
        for (size_t a = 0; a < countI && a < lists->Exact(i).size(); ++a) {
            CInstance* p = lists->Exact(i)[a];
            if (p->core.destroyed) continue;
            for (size_t b = i == c ? a : 0; b < countC && b < lists->Exact(c).size(); ++b) {
                HandleCollisionPair(p, lists->Exact(c)[b]);
            }
        }
    }
}

// An object with the square sprite and a collision event with each of the two
// objects that counts the event.
pack::ObjectRecord Mover() {
    pack::ObjectRecord object;
    object.sprite = 0;
    for (int32_t with : {0, 1}) {
        pack::ObjectEventRecord event;
        event.type = 4;
        event.number = with;
        pack::ActionRecord action;
        action.kind = 7;
        action.execution = 2;
        action.argument_count = 1;
        action.argument_kinds = {1};
        action.argument_texts = {"count_hit()"};
        event.event.actions = {action};
        object.events.push_back(event);
    }
    return object;
}

pack::Bytes GameData(int count, bool solid) {
    pack::GameResources game = pack::EmptyGame();
    pack::SpriteRecord sprite;
    pack::ImageRecord image;
    image.width = image.height = 16;
    image.pixels.assign(16 * 16 * 4, 0xFF);
    sprite.subimages = {image};
    pack::MaskRecord mask;
    mask.width = mask.height = 16;
    mask.right = mask.bottom = 15;
    mask.bits.assign(16 * 16, 1);
    sprite.masks = {mask};
    game.sprites.slots = {pack::Named<pack::SpriteRecord>{"square", sprite}};
    pack::ObjectRecord b = Mover();
    b.solid = solid;
    game.objects.slots = {pack::Named<pack::ObjectRecord>{"a", Mover()}, pack::Named<pack::ObjectRecord>{"b", b}};
    pack::RoomRecord& room = game.rooms.slots[0]->record;
    // About one instance per 40 x 40 pixels.
    room.width = room.height = int32_t(std::sqrt(double(count)) * 40);
    std::mt19937 random(42);
    std::uniform_int_distribution<int32_t> place(0, room.width - 1), turn(0, 359);
    for (int i = 0; i < count; ++i) {
        pack::InstanceRecord instance;
        instance.x = place(random);
        instance.y = place(random);
        instance.object = i % 2;
        instance.id = 100001 + i;
        instance.creation_code = "motion_set(" + std::to_string(turn(random)) + ", 2)";
        room.instances.push_back(instance);
    }
    game.last_instance_id = 100000 + count;
    pack::GameFile file;
    file.sections = pack::WriteSections(game);
    std::mt19937 keys(5);
    return pack::WriteGameData(file, keys);
}

struct Result {
    int64_t events = 0;
    double stepsPerSecond = 0;
    double positions = 0;  // a checksum of where the instances ended
};

Result Run(const pack::Bytes& data, int steps, void (*scan)()) {
    CStream stream(data);
    stream.Seek(4);  // after the magic number
    if (!ReadGameData(stream) || !PrepareGame()) {
        std::fprintf(stderr, "the game did not load\n");
        std::exit(2);
    }
    SetCollisionScan(scan);
    Control() = RunControl{};
    Control().running = true;
    Control().automatic_draw = false;
    StartGame();
    HandlePendingChange();
    gEvents = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        DoStep();
        HandlePendingChange();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double positions = 0;
    for (const CInstance* instance : RoomInstances()) positions += instance->x * 3 + instance->y * 7;
    EndGame();
    SetCollisionScan(nullptr);
    return {gEvents, steps / seconds, positions};
}

}  // namespace

int main() {
    platform::ChooseBackend(true);
    RegisterBuiltins();
    AddFunction("count_hit", CountHit, 0);
    std::printf("| instances | solid | steps | events (grid) | events (all pairs) | grid steps/s | all-pairs steps/s "
                "| speed-up |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    bool same = true;
    for (bool solid : {false, true}) {
        for (int count : {500, 2000, 5000}) {
            const pack::Bytes data = GameData(count, solid);
            const int steps = 30;
            const Result grid = Run(data, steps, nullptr);
            const Result plain = Run(data, steps, AllPairsScan);
            same = same && grid.events == plain.events && grid.positions == plain.positions;
            std::printf("| %d | %s | %d | %lld | %lld | %.1f | %.1f | %.1f x |\n", count, solid ? "half" : "none", steps,
                        (long long)grid.events, (long long)plain.events, grid.stepsPerSecond, plain.stepsPerSecond,
                        grid.stepsPerSecond / plain.stepsPerSecond);
        }
    }
    if (!same) std::printf("The event counts or the final positions differ.\n");
    return same ? 0 : 1;
}
