// Sounds, fonts and paths.
#include <gtest/gtest.h>

#include "resources/Font_Main.h"
#include "resources/Path_Main.h"
#include "resources/Resource_Fixture.h"
#include "resources/Sound_Main.h"
#include "writer/Resource_Writer.h"

namespace quillon {
namespace {

using testing::StreamOf;

// Wraps one record as slot 0 of a section, which is why the tests fetch it back with Get(0). The
// record is taken by value, so a caller can go on changing its own copy and wrap it again, as the
// font test does.
template <class R>
pack::WrappedSection<R> One(R record, std::string name = "r") {
    pack::WrappedSection<R> section;
    section.slots.push_back(pack::Named<R>{std::move(name), std::move(record)});
    return section;
}

TEST(SoundRecord, FieldsAndDataRoundTrip) {
    pack::SoundRecord withData;
    withData.kind = 3;
    withData.extension = ".ogg";
    withData.file_name = "music.ogg";
    // The zero byte in the middle shows that the data is carried by its length and not cut off
    // like a C string.
    withData.data = pack::Bytes{'O', 'g', 'g', 'S', 0, 1};
    withData.effects = 5;
    // 0.25 and -0.5 are exact in binary floating point, so the checks below can compare with plain
    // equality.
    withData.volume = 0.25;
    withData.pan = -0.5;
    withData.preload = false;
    pack::WrappedSection<pack::SoundRecord> section = One(withData, "snd_music");
    // The data member stays unset here, and the loaded sound has to report that as no value at
    // all, not as an empty block.
    pack::SoundRecord noData;
    noData.kind = 1;
    section.slots.push_back(pack::Named<pack::SoundRecord>{"snd_silent", noData});

    CStream s = StreamOf(pack::WriteSoundSection(section));
    ASSERT_TRUE(LoadSoundSection(s));
    EXPECT_EQ(s.Position(), s.Size());
    const CSound* music = Sounds().Get(0);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->kind, 3);
    EXPECT_EQ(music->extension, ".ogg");
    EXPECT_EQ(music->file_name, "music.ogg");
    ASSERT_TRUE(music->data.has_value());
    EXPECT_EQ(*music->data, *withData.data);
    EXPECT_EQ(music->effects, 5);
    EXPECT_EQ(music->volume, 0.25);
    EXPECT_EQ(music->pan, -0.5);
    EXPECT_FALSE(music->preload);
    // The record above sets nothing for the sample; after loading it stands at -1.
    EXPECT_EQ(music->sample, -1);
    const CSound* silent = Sounds().Get(1);
    EXPECT_EQ(silent->kind, 1);
    EXPECT_FALSE(silent->data.has_value());
    // This record never touched preload, so the default true comes through, while the first sound
    // covers false.
    EXPECT_TRUE(silent->preload);
}

TEST(FontRecord, GlyphsSheetAndAdvance) {
    pack::FontRecord record;
    record.name = "Arial";
    record.size = 14;
    record.bold = true;
    record.first = 32;
    record.last = 127;
    // Each field gets its own offset from c, so two swapped fields would show: glyph 65 is x 65, y
    // 66, w 67, h 68, shift 165, offset -65. All 256 entries are filled, also those outside
    // first..last, and entry 255 is checked although last is 127.
    for (int c = 0; c < 256; ++c) record.glyphs[size_t(c)] = {c, c + 1, c + 2, c + 3, 100 + c, -c};
    record.sheet_width = 3;
    record.sheet_height = 2;
    record.sheet = {1, 2, 3, 4, 5, 6, 99, 99};  // the block may be longer than the sheet

    CStream s = StreamOf(pack::WriteFontSection(One(record, "fnt_main")));
    ASSERT_TRUE(LoadFontSection(s));
    const CFont* font = Fonts().Get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name, "Arial");
    EXPECT_EQ(font->size, 14);
    EXPECT_TRUE(font->bold);
    EXPECT_FALSE(font->italic);
    EXPECT_EQ(font->sprite, -1);
    EXPECT_EQ(font->glyphs[65].x, 65);
    EXPECT_EQ(font->glyphs[65].y, 66);
    EXPECT_EQ(font->glyphs[65].w, 67);
    EXPECT_EQ(font->glyphs[65].h, 68);
    EXPECT_EQ(font->glyphs[255].shift, 355);
    EXPECT_EQ(font->glyphs[255].offset, -255);
    // Only width times height bytes are kept: 3 x 2 = 6, so both 99s are dropped.
    EXPECT_EQ(font->sheet, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    // The advance is the glyph's shift, 100 + 65.
    EXPECT_EQ(font->Advance(65), 165);
    // 200 is above last = 127, so glyph 32 stands in: 100 + 32 = 132.
    EXPECT_EQ(font->Advance(200), 132);  // outside first..last: the space

    record.first = 65;  // no space: the first character
    CStream t = StreamOf(pack::WriteFontSection(One(record)));
    ASSERT_TRUE(LoadFontSection(t));
    // With first = 65 the space lies outside the range too, so character 10 falls back to glyph 65
    // and its shift of 165. The font is fetched again because the second load has put a new one in
    // slot 0.
    EXPECT_EQ(Fonts().Get(0)->Advance(10), 165);

    record.sheet = {1, 2};  // shorter than the 3 x 2 sheet it declares
    CStream u = StreamOf(pack::WriteFontSection(One(record)));
    // Two bytes cannot fill six pixels, so the whole section is refused.
    EXPECT_FALSE(LoadFontSection(u));
}

// Writes one path, loads it and returns a reference into the global path list. The next call loads
// that list again, so finish with one path before reading another.
const CPath& ReadPath(int32_t kind, bool closed, int32_t precision, std::vector<pack::PathPointRecord> points) {
    pack::PathRecord record;
    record.kind = kind;
    record.closed = closed;
    record.precision = precision;
    record.points = std::move(points);
    CStream s = StreamOf(pack::WritePathSection(One(record)));
    EXPECT_TRUE(LoadPathSection(s));
    EXPECT_EQ(s.Position(), s.Size());
    return *Paths().Get(0);
}

TEST(PathRecord, StraightPathsAndTheirLength) {
    const CPath& closed = ReadPath(0, true, 4, {{0, 0, 100}, {30, 0, 50}, {30, 40, 100}});
    EXPECT_EQ(closed.Points().size(), 3u);
    EXPECT_EQ(closed.Points()[1].speed, 50);
    // Closing the path repeats the first point as a fourth internal point; the authored points
    // stay at three.
    ASSERT_EQ(closed.InternalPoints().size(), 4u);
    EXPECT_EQ(closed.InternalPoints()[3].x, 0);
    EXPECT_EQ(closed.InternalPoints()[3].y, 0);
    // The legs are 30, 40 and the closing diagonal of 50, 120 in all.
    EXPECT_DOUBLE_EQ(closed.Length(), 30 + 40 + 50);
    // The l of a point is the distance from the start along the path: 30 + 40 at the third point.
    EXPECT_DOUBLE_EQ(closed.InternalPoints()[2].l, 70);

    // Position along the polyline, speed interpolated, clamped at both ends.
    const CPath::Point quarter = closed.Position(15.0 / 120);
    // 15/120 of a length of 120 is 15 units, halfway along the first leg of 30, so the speed is
    // halfway between 100 and 50.
    EXPECT_DOUBLE_EQ(quarter.x, 15);
    EXPECT_DOUBLE_EQ(quarter.y, 0);
    EXPECT_DOUBLE_EQ(quarter.speed, 75);
    EXPECT_EQ(closed.Position(-1).x, closed.Position(0).x);
    EXPECT_DOUBLE_EQ(closed.Position(2).x, closed.Position(1).x);
    EXPECT_DOUBLE_EQ(closed.Position(2).y, closed.Position(1).y);

    const CPath& open = ReadPath(0, false, 4, {{0, 0, 100}, {10, 0, 100}});
    // An open path gets no closing point, so its length is the one leg of 10.
    EXPECT_EQ(open.InternalPoints().size(), 2u);
    EXPECT_DOUBLE_EQ(open.Length(), 10);
}

TEST(PathRecord, SmoothPaths) {
    // An open smooth path with two points keeps only its ends.
    const CPath& two = ReadPath(1, false, 4, {{0, 0, 100}, {100, 0, 100}});
    ASSERT_EQ(two.InternalPoints().size(), 2u);
    EXPECT_EQ(two.InternalPoints()[1].x, 100);

    // Three points, precision 1: start, the one midpoint of the curve, end.
    const CPath& three = ReadPath(1, false, 1, {{0, 0, 0}, {100, 0, 100}, {100, 100, 0}});
    ASSERT_EQ(three.InternalPoints().size(), 3u);
    // S = (50, 0, 50), C = (100, 0, 100), E = (100, 50, 50): M = (S + 2C + E) / 4.
    EXPECT_DOUBLE_EQ(three.InternalPoints()[1].x, 87.5);
    // S and E are the middles of the two legs. For x this gives (50 + 200 + 100) / 4 = 87.5, for y
    // (0 + 0 + 50) / 4 = 12.5 and for speed (50 + 200 + 50) / 4 = 75.
    EXPECT_DOUBLE_EQ(three.InternalPoints()[1].y, 12.5);
    EXPECT_DOUBLE_EQ(three.InternalPoints()[1].speed, 75);

    // Precision 0 adds no curve points; a closed path ends where its curve started.
    const CPath& flat = ReadPath(1, true, 0, {{0, 0, 0}, {100, 0, 100}, {100, 100, 0}});
    EXPECT_TRUE(flat.InternalPoints().empty());
    // Without internal points there is nothing to interpolate, and Position answers with speed
    // 100, as it does for a path with no points.
    EXPECT_EQ(flat.Position(0.5).speed, 100);

    const CPath& loop = ReadPath(1, true, 2, {{0, 0, 0}, {100, 0, 100}, {100, 100, 0}});
    ASSERT_GE(loop.InternalPoints().size(), 4u);
    EXPECT_EQ(loop.InternalPoints().front().x, loop.InternalPoints().back().x);
    EXPECT_EQ(loop.InternalPoints().front().y, loop.InternalPoints().back().y);
    EXPECT_GT(loop.Length(), 0);

    // A depth far beyond what the tool offers is held at 8 levels.
    const CPath& deep = ReadPath(1, false, 1000000, {{0, 0, 0}, {1e9, 0, 0}, {1e9, 1e9, 0}});
    // Each level can double the number of new midpoints: 1 + 2 + ... + 128 = 255 for the single
    // curve, plus its two ends. The check is an upper bound, so stopping earlier is allowed.
    EXPECT_LE(deep.InternalPoints().size(), 2u + 255u);
}

TEST(PathRecord, EmptyPathPositionAndBadVersion) {
    // With no points and no length, Position must still return a usable point: the origin at speed
    // 100.
    const CPath& empty = ReadPath(0, true, 4, {});
    const CPath::Point p = empty.Position(0.5);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.speed, 100);

    pack::PathRecord bad;
    // The record is written by hand because ReadPath expects the load to succeed.
    bad.version = 531;
    CStream s = StreamOf(pack::WritePathSection(One(bad)));
    EXPECT_FALSE(LoadPathSection(s));
}

}  // namespace
}  // namespace quillon
