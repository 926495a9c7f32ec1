// Loading a large game's resource sections, against zlib inflating the same blocks.
//
// The game: 2,000 sprites of 4 subimages of 64 x 64 with one shared mask, 500
// backgrounds of 128 x 128, 1,000 objects with three events of code actions, and 200
// rooms of 200 instances. Prints the load time against the inflate time of every
// compressed block the load reads (target <= 1.3x), and the peak memory the load adds
// against the decompressed size (target <= 1.5x), counted as live heap bytes.
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "resources/Resource_Sections.h"
#include "writer/Resource_Writer.h"

// Live heap bytes and their peak, counted by the replaced global allocation functions.
static size_t gLive = 0, gPeak = 0;

// Counts malloc_usable_size rather than the requested size, because operator delete has only the
// pointer and must subtract the same figure that was added here. A request for 0 bytes asks for 1,
// since malloc(0) may return null and that would be taken for exhausted memory.
void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    gLive += malloc_usable_size(p);
    gPeak = std::max(gPeak, gLive);
    return p;
}
// The size has to be read before std::free, after which the block may no longer be inspected. A
// null pointer is legal here and changes no count.
void operator delete(void* p) noexcept {
    if (p) gLive -= malloc_usable_size(p);
    std::free(p);
}
// The sized form ignores its size argument, so that both forms subtract the usable size that
// operator new added.
void operator delete(void* p, size_t) noexcept { operator delete(p); }

using namespace quillon;
using namespace quillon::pack;

namespace {

// Paints a blocky pattern that varies with the seed, so that pictures differ from one another,
// with a disc cut out by the fourth byte of each pixel.
ImageRecord Picture(int32_t w, int32_t h, int32_t seed) {
    ImageRecord image;
    image.width = w;
    image.height = h;
    image.pixels.reserve(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // The disc's radius is two pixels short of half the width. For 64 x 64 the centre is
            // (32, 32) and the radius 30, so row 32 is inside from x = 3 to x = 61.
            const bool inside = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (w / 2 - 2) * (w / 2 - 2);
            // Values above 255 wrap in the cast to a byte: with seed 100, x = 63 gives 7 * 30 +
            // 100 = 310, stored as 54.
            for (int v : {(x / 8) * 30 + seed, (y / 8) * 20 + seed / 7, ((x / 4) ^ (y / 4)) + seed / 3, inside ? 255 : 0}) image.pixels.push_back(uint8_t(v));
        }
    }
    return image;
}

GameResources BigGame() {
    GameResources game;
    for (int32_t i = 0; i < 2000; ++i) {
        SpriteRecord sprite;
        for (int k = 0; k < 4; ++k) sprite.subimages.push_back(Picture(64, 64, i * 4 + k));
        MaskRecord mask;
        mask.width = mask.height = 64;
        mask.left = mask.top = 2;
        mask.right = mask.bottom = 61;
        for (int32_t y = 0; y < 64; ++y) {
            // A mask bit is set where the fourth byte of the first subimage's pixel is not 0, so
            // the mask follows the disc. This has to run before the sprite is moved into its slot.
            for (int32_t x = 0; x < 64; ++x) mask.bits.push_back(sprite.subimages[0].pixels[size_t(y * 64 + x) * 4 + 3] != 0);
        }
        sprite.masks = {mask};
        game.sprites.slots.push_back(Named<SpriteRecord>{"spr_" + std::to_string(i), std::move(sprite)});
    }
    for (int32_t i = 0; i < 500; ++i) {
        game.backgrounds.slots.push_back(Named<BackgroundRecord>{"bg_" + std::to_string(i), {710, Picture(128, 128, i)}});
    }
    for (int32_t i = 0; i < 1000; ++i) {
        ObjectRecord object;
        // There are fewer objects than sprites, so the remainder changes nothing at these counts:
        // object i shows sprite i.
        object.sprite = i % 2000;
        for (int32_t type : {0, 3, 8}) {
            EventRecord event;
            for (int a = 0; a < 2; ++a) {
                ActionRecord action;
                action.kind = 7;
                action.execution = 2;
                action.argument_count = 1;
                action.argument_kinds = {1};
                action.argument_texts = {"x += " + std::to_string(i + a) + "; if (x > room_width) x = 0;"};
                event.actions.push_back(std::move(action));
            }
            object.events.push_back({type, 0, std::move(event)});
        }
        game.objects.slots.push_back(Named<ObjectRecord>{"obj_" + std::to_string(i), std::move(object)});
    }
    int32_t id = 100000;
    for (int32_t r = 0; r < 200; ++r) {
        RoomRecord room;
        // Lays the instances out in 20 columns and 10 rows, 32 pixels apart: i = 45 lands at (160,
        // 64). The id is incremented before use, so ids run from 100001 to 140000 without
        // repeating across rooms.
        for (int32_t i = 0; i < 200; ++i) room.instances.push_back({(i % 20) * 32, (i / 20) * 32, (r + i) % 1000, ++id, ""});
        game.rooms.slots.push_back(Named<RoomRecord>{"rm_" + std::to_string(r), std::move(room)});
    }
    // The counter now holds the highest id handed out, 140000.
    game.last_instance_id = id;
    game.room_order = {0};
    return game;
}

// The compressed blocks of a wrapped section (version, count, then length-prefixed blocks).
void CollectBlocks(const Bytes& section, std::vector<Bytes>& blocks) {
    // Reads a little-endian number byte by byte, so the offset needs no alignment. The bytes are
    // widened to unsigned first, which keeps the shift by 24 out of the sign bit.
    auto int32At = [&](size_t at) {
        return int32_t(uint32_t(section[at]) | uint32_t(section[at + 1]) << 8 | uint32_t(section[at + 2]) << 16 |
                       uint32_t(section[at + 3]) << 24);
    };
    const int32_t count = int32At(4);
    size_t at = 8;
    for (int32_t i = 0; i < count; ++i) {
        const size_t length = size_t(int32At(at));
        blocks.emplace_back(section.begin() + std::ptrdiff_t(at + 4), section.begin() + std::ptrdiff_t(at + 4 + length));
        // Steps over the length field and the block: a first block of 10 bytes starts its length
        // at 8, and the next length is at 22.
        at += 4 + length;
    }
}

// Inflates every block into one reused buffer; returns the total decompressed size.
size_t InflateAll(const std::vector<Bytes>& blocks, std::vector<uint8_t>& buffer) {
    size_t total = 0;
    for (const Bytes& block : blocks) {
        z_stream z{};
        inflateInit(&z);
        z.next_in = const_cast<Bytef*>(block.data());
        z.avail_in = uInt(block.size());
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            // Each round writes from the start of the buffer again, since only the byte count is
            // kept. With the 64 KiB buffer, a block of 100,000 bytes takes rounds of 65,536 and
            // 34,464.
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            status = inflate(&z, Z_NO_FLUSH);
            // Without this exit, damaged or truncated input would loop forever, because it never
            // reaches Z_STREAM_END.
            if (status != Z_OK && status != Z_STREAM_END) break;
            total += buffer.size() - z.avail_out;
        }
        inflateEnd(&z);
    }
    return total;
}

// The loaders read one after another from the same stream, so their order has to match the order
// in which WriteSections lays the sections down. The first failure stops the chain.
bool LoadAll(CStream& s) {
    return LoadExtensionSection(s) && LoadTriggerSection(s) && LoadConstantSection(s) && LoadSoundSection(s) &&
           LoadSpriteSection(s) && LoadBackgroundSection(s) && LoadPathSection(s) && LoadScriptSection(s) &&
           LoadFontSection(s) && LoadTimeLineSection(s) && LoadObjectSection(s) && LoadRoomSection(s) &&
           LoadIncludedFileSection(s) && LoadGameInformation(s) && LoadLibraryInitCode(s) && LoadRoomOrder(s);
}

// Empties the stores that BigGame fills, so that a run neither starts with the previous run's
// resources nor counts them as live.
void ClearAll() {
    Sprites().Clear();
    Backgrounds().Clear();
    Objects().Clear();
    Rooms().Clear();
}

}  // namespace

int main() {
    Bytes sections;
    std::vector<Bytes> blocks;
    {
        // The inner scope frees the source game before anything is measured. The four sections are
        // written a second time on their own because CollectBlocks needs each one starting at its
        // version field.
        const GameResources game = BigGame();
        sections = WriteSections(game);
        CollectBlocks(WriteSpriteSection(game.sprites), blocks);
        CollectBlocks(WriteBackgroundSection(game.backgrounds), blocks);
        CollectBlocks(WriteObjectSection(game.objects), blocks);
        CollectBlocks(WriteRoomSection(game.rooms, 0, 0), blocks);
    }
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> buffer(1 << 16);
    // Starting far above any real time lets the first run replace both values.
    double inflateBest = 1e9, loadBest = 1e9;
    size_t decompressed = 0;
    size_t peakAdded = 0;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        decompressed = InflateAll(blocks, buffer);
        inflateBest = std::min(inflateBest, std::chrono::duration<double>(Clock::now() - t0).count());

        ClearAll();
        // The stream gets its own copy of the sections, made before the live count is taken, so
        // the compressed input is not part of the added peak.
        CStream stream{std::vector<uint8_t>(sections)};
        const size_t before = gLive;
        // Lowers the peak to the current level, so that it records only what LoadAll adds and
        // can't fall below the count it is compared with.
        gPeak = gLive;
        const auto t1 = Clock::now();
        if (!LoadAll(stream)) {
            std::fprintf(stderr, "the game did not load\n");
            return 1;
        }
        loadBest = std::min(loadBest, std::chrono::duration<double>(Clock::now() - t1).count());
        // Times keep the best of the three runs, to shed disturbance from other processes, while
        // memory keeps the worst.
        peakAdded = std::max(peakAdded, gPeak - before);
    }
    const double mb = double(decompressed) / (1 << 20);
    std::printf("compressed blocks: %zu, %.1f MiB stored, %.1f MiB decompressed\n", blocks.size(),
                double(sections.size()) / (1 << 20), mb);
    std::printf("zlib inflate alone: %.3f s\n", inflateBest);
    std::printf("section load:       %.3f s  (%.2fx, target <= 1.3x)\n", loadBest, loadBest / inflateBest);
    std::printf("peak heap added:    %.1f MiB  (%.2fx the decompressed size, target <= 1.5x)\n",
                double(peakAdded) / (1 << 20), double(peakAdded) / (1 << 20) / mb);
    return 0;
}
