// The whole chain of sections in file order, as the start-up walk reads them.
#include <gtest/gtest.h>

#include "resources/Resource_Fixture.h"
#include "resources/Resource_Sections.h"
#include "writer/Resource_Writer.h"

namespace quillon {
namespace {

using testing::LoadMessages;
using testing::StreamOf;

// All fields but the version keep their defaults, so a refused load can be put down to the version
// alone. R has to be default constructible and carry an assignable version.
template <class R>
R Versioned(int32_t version) {
    R record;
    record.version = version;
    return record;
}

// The sixteen readers in file order.
bool ReadAllSections(CStream& s) {
    using Reader = bool (*)(CStream&);
    // The position in the shared stream is all that links the readers: each starts where the one
    // before stopped. An entry out of step with the order pack::WriteSections uses would read
    // another section's bytes as its own.
    const Reader readers[] = {LoadExtensionSection, LoadTriggerSection,  LoadConstantSection,
                              LoadSoundSection,     LoadSpriteSection,   LoadBackgroundSection,
                              LoadPathSection,      LoadScriptSection,   LoadFontSection,
                              LoadTimeLineSection,  LoadObjectSection,   LoadRoomSection,
                              LoadIncludedFileSection, LoadGameInformation, LoadLibraryInitCode,
                              LoadRoomOrder};
    for (Reader read : readers) {
        // Stops at the first refusal, since later readers depend on the position this one leaves.
        // An exception from the stream is not caught here and goes on to the caller, which the
        // truncation test relies on.
        if (!read(s)) return false;
    }
    return true;
}

TEST(GameSections, EmptyGameWithOneRoomReadsToTheEnd) {
    CStream s = StreamOf(pack::WriteSections(pack::EmptyGame()));
    ASSERT_TRUE(ReadAllSections(s));
    // A true result alone would not show bytes left over after the last section; the position has
    // to equal the size as well.
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(Rooms().Count(), 1);
    EXPECT_EQ(Rooms().GetName(0), "room0");
    ASSERT_TRUE(Rooms().Exists(0));
    EXPECT_EQ(Rooms().Get(0)->width, 640);
    // The order holds room indices, so its single entry 0 refers to "room0" checked above.
    EXPECT_EQ(RoomOrder(), std::vector<int32_t>{0});
    EXPECT_EQ(IdCounters().last_instance_id, 100000);
    EXPECT_EQ(IdCounters().last_tile_id, 10000000);
    EXPECT_EQ(Sprites().Count(), 0);
    EXPECT_EQ(Objects().Count(), 0);
    EXPECT_EQ(GameInformation().caption, "Game Information");
}

// Each section's version field, set wrong in turn, fails exactly that section.
TEST(GameSections, AWrongSectionVersionFailsTheWalk) {
    using Setter = void (*)(pack::GameResources&);
    // The entries stand in the same order as the readers in ReadAllSections, so the index printed
    // on a failure picks the same section in both lists. A section added there needs a setter here
    // at the same place. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    const Setter wrong[] = {
        [](pack::GameResources& g) { g.extension_version = 701; },
        [](pack::GameResources& g) { g.trigger_version = 801; },
        [](pack::GameResources& g) { g.constant_version = 801; },
        [](pack::GameResources& g) { g.sounds.version = 801; },
        [](pack::GameResources& g) { g.sprites.version = 801; },
        [](pack::GameResources& g) { g.backgrounds.version = 801; },
        [](pack::GameResources& g) { g.paths.version = 801; },
        [](pack::GameResources& g) { g.scripts.version = 801; },
        [](pack::GameResources& g) { g.fonts.version = 801; },
        [](pack::GameResources& g) { g.time_lines.version = 801; },
        [](pack::GameResources& g) { g.objects.version = 801; },
        [](pack::GameResources& g) { g.rooms.version = 801; },
        [](pack::GameResources& g) { g.included_file_version = 801; },
        [](pack::GameResources& g) { g.information.version = 801; },
        [](pack::GameResources& g) { g.library_init_version = 501; },
        [](pack::GameResources& g) { g.room_order_version = 701; },
    };
    for (size_t i = 0; i < std::size(wrong); ++i) {
        // Built anew on each pass, or the wrong versions of earlier passes would pile up and an
        // early section would fail every later walk.
        pack::GameResources game = pack::EmptyGame();
        wrong[i](game);
        CStream s = StreamOf(pack::WriteSections(game));
        // For i = 5, the five sections from extensions to sprites have to load before the
        // background version is met.
        EXPECT_FALSE(ReadAllSections(s)) << "section " << i;
    }
}

// One record of each kind with a wrong record version fails its whole section.
TEST(GameSections, AWrongRecordVersionFailsTheWalk) {
    using Setter = void (*)(pack::GameResources&);
    // The base game has no records of these kinds except its one room, so the bad room becomes the
    // second slot and shows that a good record in front does not save the section. Packages,
    // triggers and included files sit in plain lists; the other kinds need a named slot around the
    // record.
    const Setter wrong[] = {
        [](pack::GameResources& g) { g.packages.push_back(Versioned<pack::ExtensionPackageRecord>(699)); },
        [](pack::GameResources& g) { g.triggers.push_back(Versioned<pack::TriggerRecord>(799)); },
        [](pack::GameResources& g) { g.sounds.slots.push_back(pack::Named<pack::SoundRecord>{"s", Versioned<pack::SoundRecord>(799)}); },
        [](pack::GameResources& g) { g.sprites.slots.push_back(pack::Named<pack::SpriteRecord>{"s", Versioned<pack::SpriteRecord>(799)}); },
        [](pack::GameResources& g) { g.backgrounds.slots.push_back(pack::Named<pack::BackgroundRecord>{"b", Versioned<pack::BackgroundRecord>(709)}); },
        [](pack::GameResources& g) { g.paths.slots.push_back(pack::Named<pack::PathRecord>{"p", Versioned<pack::PathRecord>(529)}); },
        [](pack::GameResources& g) { g.scripts.slots.push_back(pack::Named<pack::ScriptRecord>{"s", Versioned<pack::ScriptRecord>(799)}); },
        [](pack::GameResources& g) { g.fonts.slots.push_back(pack::Named<pack::FontRecord>{"f", Versioned<pack::FontRecord>(799)}); },
        [](pack::GameResources& g) { g.time_lines.slots.push_back(pack::Named<pack::TimeLineRecord>{"t", Versioned<pack::TimeLineRecord>(499)}); },
        [](pack::GameResources& g) { g.objects.slots.push_back(pack::Named<pack::ObjectRecord>{"o", Versioned<pack::ObjectRecord>(429)}); },
        [](pack::GameResources& g) { g.rooms.slots.push_back(pack::Named<pack::RoomRecord>{"r", Versioned<pack::RoomRecord>(540)}); },
        [](pack::GameResources& g) { g.included_files.push_back(Versioned<pack::IncludedFileRecord>(799)); },
    };
    // Lives across the whole loop, so that messages raised while records are refused go to it.
    LoadMessages quiet;
    for (size_t i = 0; i < std::size(wrong); ++i) {
        pack::GameResources game = pack::EmptyGame();
        wrong[i](game);
        CStream s = StreamOf(pack::WriteSections(game));
        EXPECT_FALSE(ReadAllSections(s)) << "record kind " << i;
    }
}

TEST(GameSections, TruncatedDataThrowsStreamError) {
    pack::Bytes bytes = pack::WriteSections(pack::EmptyGame());
    // The cut falls inside the last section, so the fifteen before it still read normally. Running
    // out of data is reported by an exception, whereas a wrong version makes a reader return
    // false.
    bytes.resize(bytes.size() - 2);
    CStream s = StreamOf(bytes);
    EXPECT_THROW(ReadAllSections(s), StreamError);
}

}  // namespace
}  // namespace quillon
