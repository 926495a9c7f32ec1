/*
 * Provides the script functions that query resources of all kinds and those that add, replace or
 * delete some of them at run time. Script numbers are rounded to integers first and then looked up
 * in the resource list concerned. Simple queries come from templates that combine a list accessor
 * with a small field reader, while changes have handlers of their own that pass the work to the
 * resource modules. A missing resource makes a numeric query return -1, whereas replacing or
 * deleting one reports an error and leaves the result as it was.
 */
#include "library/Function_Resource.h"

#include <algorithm>
#include <cstdint>

#include "debug/Code_Error.h"
#include "platform/Platform_Path.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Object_Main.h"
#include "resources/Path_Main.h"
#include "resources/Room_Main.h"
#include "resources/Script_Main.h"
#include "resources/Sound_Main.h"
#include "resources/Sprite_Main.h"
#include "resources/TimeLine_Main.h"
#include "sound/Sound_DirectX.h"

namespace quillon {

namespace {

// Rounds instead of truncating, so 2.6 names resource 3. The result stays 64 bits wide, which
// leaves it to each caller to clamp, test or cast it where a narrower number is needed.
int64_t Index(const RValue& value) { return RoundToInt(value.real()); }

// Truth values go back to scripts as the reals 1 and 0. The field readers use it as well, so that
// they yield a double like the -1.0 ResourceNumber falls back on.
double Flag(bool value) { return value ? 1 : 0; }

const char* const kMessageReplaceNoSound = "Trying to replace non-existing sound.";
const char* const kMessageDeleteNoSound = "Trying to delete non-existing sound.";

// Frees the sample but leaves the sound in its list, so its number stays valid and SoundRestore
// can prepare it again. A number that names no sound is ignored without a message.
void SoundDiscard(CInstance*, CInstance*, int, RValue* args, RValue&) {
    if (CSound* sound = Sounds().Get(Index(args[0]))) {
        FreeSample(sound->sample);
        // The old handle must not stay behind: a second discard would free that sample number
        // again, whichever sound held it by then.
        sound->sample = -1;
    }
}

// The counterpart of SoundDiscard, equally silent when the sound does not exist.
void SoundRestore(CInstance*, CInstance*, int, RValue* args, RValue&) {
    if (CSound* sound = Sounds().Get(Index(args[0]))) PrepareSound(*sound);
}

void SoundAdd(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = double(AddSound(platform::ResolvePath(args[0].text()), int32_t(Index(args[1])), args[2].truth()));
}

// The result has three cases: a missing sound is reported and leaves it untouched, while for an
// existing one it is 1 or 0 as ReplaceSound succeeds or fails. A script can therefore test for a
// failed replacement itself.
void SoundReplace(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (!Sounds().Exists(Index(args[0]))) {
        ReportRuntimeError(kMessageReplaceNoSound, false);
        return;
    }
    result = Flag(ReplaceSound(Index(args[0]), platform::ResolvePath(args[1].text()), int32_t(Index(args[2])), args[3].truth()));
}

// Checks existence first, as SoundReplace does, so that a wrong number produces its own message
// and not just a 0.
void SoundDelete(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (!Sounds().Exists(Index(args[0]))) {
        ReportRuntimeError(kMessageDeleteNoSound, false);
        return;
    }
    result = Flag(DeleteSound(Index(args[0])));
}

const char* const kMessageFontNoSprite = "Trying to create font from non-existing sprite.";
const char* const kMessageReplaceNoFont = "Trying to replace non-existing font.";
const char* const kMessageReplaceFontNoSprite = "Trying to replace font from non-existing sprite.";
const char* const kMessageDeleteNoFont = "Trying to delete non-existing font.";

// Clamps before narrowing: 4294967297 becomes 2147483647, where a bare cast would wrap it to 1 and
// pass it off as an ordinary small number.
int32_t Int32(const RValue& value) { return int32_t(std::clamp<int64_t>(Index(value), INT32_MIN, INT32_MAX)); }

// The first argument is handed on as plain text; unlike the file arguments of sounds and pictures
// it does not go through ResolvePath.
void FontAdd(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = double(AddFont(args[0].textCopy(), Int32(args[1]), args[2].truth(), args[3].truth(), Int32(args[4]),
                            Int32(args[5])));
}

void FontAddSprite(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    // The test uses the rounded number before clamping, so a number far out of range is refused as
    // it stands and not first turned into another one by Int32.
    if (!Sprites().Exists(Index(args[0]))) {
        ReportRuntimeError(kMessageFontNoSprite, false);
        return;
    }
    result = double(AddFontFromSprite(Int32(args[0]), Int32(args[1]), args[2].truth(), Int32(args[3])));
}

void FontReplace(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (!Fonts().Exists(Index(args[0]))) {
        ReportRuntimeError(kMessageReplaceNoFont, false);
        return;
    }
    // The arguments are those of font_add moved up by one, because the number of the font to
    // replace comes first.
    ReplaceFont(Index(args[0]), args[1].textCopy(), Int32(args[2]), args[3].truth(), args[4].truth(), Int32(args[5]),
                Int32(args[6]));
    // Says that the font existed and the replacement was requested; unlike in the sound handlers,
    // the value does not come from the call itself.
    result = 1.0;
}

// The font is checked before the sprite, so when both are missing only the message about the font
// appears. Nothing is changed unless both exist.
void FontReplaceSprite(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (!Fonts().Exists(Index(args[0]))) {
        ReportRuntimeError(kMessageReplaceNoFont, false);
        return;
    }
    if (!Sprites().Exists(Index(args[1]))) {
        ReportRuntimeError(kMessageReplaceFontNoSprite, false);
        return;
    }
    ReplaceFontFromSprite(Index(args[0]), Int32(args[1]), Int32(args[2]), args[3].truth(), Int32(args[4]));
    result = 1.0;
}

// Here the result does follow the outcome: 1 or 0 as DeleteFont returns it, and no change to it
// when the font is missing.
void FontDelete(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    if (!Fonts().Exists(Index(args[0]))) {
        ReportRuntimeError(kMessageDeleteNoFont, false);
        return;
    }
    result = Flag(DeleteFont(Index(args[0])));
}

const char* const kMessageReplaceNoSprite = "Trying to replace non-existing sprite.";
const char* const kMessageReplaceNoBackground = "Trying to replace non-existing background.";

// A picture file named by a script: its folders and letter case found as on Windows.
std::string PictureFile(const RValue& name) { return platform::ResolvePath(name.text()).string(); }

void SpriteAdd(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const std::string file = PictureFile(args[0]);
    // AddResource receives the loader as a callback that fills the sprite it is given and returns
    // whether the loading worked. The lambda captures file and args by reference, so it must not
    // be kept after this call returns.
    result = double(AddResource(Sprites(), "__newsprite", [&](CSprite& sprite) {
        return sprite.LoadImageFile(file, Int32(args[1]), args[2].truth(), args[3].truth(), Int32(args[4]),
                                    Int32(args[5]));
    }));
}

void SpriteReplace(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    CSprite* sprite = Sprites().Get(Index(args[0]));
    if (!sprite) {
        ReportRuntimeError(kMessageReplaceNoSprite, false);
        return;
    }
    // Loads into the sprite object already in the list, so the sprite keeps its number and
    // whatever refers to that number meets the new picture. The arguments are those of sprite_add
    // moved up by one.
    result = Flag(sprite->LoadImageFile(PictureFile(args[1]), Int32(args[2]), args[3].truth(), args[4].truth(),
                                        Int32(args[5]), Int32(args[6])));
}

// Works like SpriteAdd, but a background takes only two truth values after the file name, with no
// subimage count or origin to pass.
void BackgroundAdd(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const std::string file = PictureFile(args[0]);
    result = double(AddResource(Backgrounds(), "__newbackground", [&](CBackground& background) {
        return background.LoadImageFile(file, args[1].truth(), args[2].truth());
    }));
}

void BackgroundReplace(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    // One lookup serves as both the existence test and the target of the loading, where the sound
    // and font handlers ask Exists and then pass the number on.
    CBackground* background = Backgrounds().Get(Index(args[0]));
    if (!background) {
        ReportRuntimeError(kMessageReplaceNoBackground, false);
        return;
    }
    result = Flag(background->LoadImageFile(PictureFile(args[1]), args[2].truth(), args[3].truth()));
}

// `List` is the accessor of a resource list (Sprites, Backgrounds, ...).
template <auto List>
void ResourceExists(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    // The template argument is the accessor function, not the list itself, and it is called anew
    // on each use. Building the table therefore touches none of the lists.
    result = Flag(List().Exists(Index(args[0])));
}

// Each kind of resource registers this twice, under its get_name form and under the shorter name
// form, so a change here affects both. What a number without a resource gives is decided by the
// list's GetName.
template <auto List>
void ResourceName(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = RValue(List().GetName(Index(args[0])));
}

// A number read from an existing resource by `Field`, or -1.
template <auto List, auto Field>
void ResourceNumber(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const auto* resource = List().Get(Index(args[0]));
    // A field that itself holds -1 looks the same to the script as a missing resource; the
    // matching exists function is what tells the two apart.
    result = resource ? Field(*resource) : -1.0;
}

// A text read from an existing resource by `Field`, or the empty string.
template <auto List, auto Field>
void ResourceText(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const auto* resource = List().Get(Index(args[0]));
    // Both branches have to be strings for the conditional to compile. The field readers return by
    // value, so the result is built from a copy and not from a reference into the resource.
    result = RValue(resource ? Field(*resource) : std::string());
}

// Point n of a path; a number outside the points gives (0, 0) with speed 1.
template <auto Field>
void PathPoint(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CPath* path = Paths().Get(Index(args[0]));
    // A missing path gives -1 for each of the three point functions, which differs from the (0, 0)
    // and speed 1 of a missing point on an existing path.
    if (!path) {
        result = -1.0;
        return;
    }
    const int64_t n = Index(args[1]);
    const auto& points = path->Points();
    // The range is tested on the signed number before the cast, since -1 as a size_t would be
    // enormous. On a path with three points, 0 to 2 are read from the list, while -1 and 3 both
    // take the fallback.
    const CPath::Point point = n >= 0 && n < int64_t(points.size()) ? points[size_t(n)] : CPath::Point{0, 0, 1};
    result = Field(point);
}

// The place at a fraction of the path's length.
template <auto Field>
void PathPosition(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const CPath* path = Paths().Get(Index(args[0]));
    // The second argument stays a real, where PathPoint rounds its own: 0.5 asks for the place
    // halfway along and not for a point number. Values outside 0 to 1 are passed to Position as
    // they are.
    result = path ? Field(path->Position(args[1].real())) : -1.0;
}

// The first argument is the possible descendant and the second the possible ancestor. The answer
// is -1 when the first object does not exist, otherwise 1 or 0; the second is not checked for
// existence.
void ObjectIsAncestor(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const int64_t index = Index(args[0]);
    if (!Objects().Exists(index)) {
        result = -1.0;
        return;
    }
    const int64_t other = Index(args[1]);
    // The range test must precede the cast, because 4294967298 would wrap to 2 and the answer
    // would be about object 2. The first number needs no such test, having passed Exists.
    result = Flag(other >= INT32_MIN && other <= INT32_MAX && IsDescendantOf(int32_t(index), int32_t(other)));
}

// These three readers are shared by PathPoint and PathPosition, so a stored point and a place
// computed along the path are read the same way.
double PointX(const CPath::Point& p) { return p.x; }
double PointY(const CPath::Point& p) { return p.y; }
double PointSpeed(const CPath::Point& p) { return p.speed; }

// Family tables keep the names grep-able: each entry names its function in full.
const FunctionDef kResourceFunctions[] = {
    {"sprite_exists", ResourceExists<Sprites>, 1},
    {"sprite_get_name", ResourceName<Sprites>, 1},
    {"sprite_name", ResourceName<Sprites>, 1},
    {"sprite_get_number", ResourceNumber<Sprites, [](const CSprite& s) { return double(s.SubimageCount()); }>, 1},
    {"sprite_get_width", ResourceNumber<Sprites, [](const CSprite& s) { return double(s.Width()); }>, 1},
    {"sprite_get_height", ResourceNumber<Sprites, [](const CSprite& s) { return double(s.Height()); }>, 1},
    {"sprite_get_xoffset", ResourceNumber<Sprites, [](const CSprite& s) { return double(s.origin_x); }>, 1},
    {"sprite_get_yoffset", ResourceNumber<Sprites, [](const CSprite& s) { return double(s.origin_y); }>, 1},
    {"sprite_get_bbox_left", ResourceNumber<Sprites, [](const CSprite& s) { return double(s.bbox_left); }>, 1},
    {"sprite_get_bbox_right", ResourceNumber<Sprites, [](const CSprite& s) { return double(s.bbox_right); }>, 1},
    {"sprite_get_bbox_top", ResourceNumber<Sprites, [](const CSprite& s) { return double(s.bbox_top); }>, 1},
    {"sprite_get_bbox_bottom", ResourceNumber<Sprites, [](const CSprite& s) { return double(s.bbox_bottom); }>, 1},
    {"sprite_add", SpriteAdd, 6},
    {"sprite_replace", SpriteReplace, 7},

    {"background_exists", ResourceExists<Backgrounds>, 1},
    {"background_get_name", ResourceName<Backgrounds>, 1},
    {"background_name", ResourceName<Backgrounds>, 1},
    {"background_get_width", ResourceNumber<Backgrounds, [](const CBackground& b) { return double(b.image.width); }>, 1},
    {"background_get_height", ResourceNumber<Backgrounds, [](const CBackground& b) { return double(b.image.height); }>, 1},
    {"background_add", BackgroundAdd, 3},
    {"background_replace", BackgroundReplace, 4},

    {"sound_exists", ResourceExists<Sounds>, 1},
    {"sound_get_name", ResourceName<Sounds>, 1},
    {"sound_name", ResourceName<Sounds>, 1},
    {"sound_get_kind", ResourceNumber<Sounds, [](const CSound& s) { return double(s.kind); }>, 1},
    {"sound_get_preload", ResourceNumber<Sounds, [](const CSound& s) { return Flag(s.preload); }>, 1},
    {"sound_discard", SoundDiscard, 1},
    {"sound_restore", SoundRestore, 1},
    {"sound_add", SoundAdd, 3},
    {"sound_replace", SoundReplace, 4},
    {"sound_delete", SoundDelete, 1},

    {"font_exists", ResourceExists<Fonts>, 1},
    {"font_get_name", ResourceName<Fonts>, 1},
    {"font_name", ResourceName<Fonts>, 1},
    {"font_get_fontname", ResourceText<Fonts, [](const CFont& f) { return f.name; }>, 1},
    {"font_get_size", ResourceNumber<Fonts, [](const CFont& f) { return double(f.size); }>, 1},
    {"font_get_bold", ResourceNumber<Fonts, [](const CFont& f) { return Flag(f.bold); }>, 1},
    {"font_get_italic", ResourceNumber<Fonts, [](const CFont& f) { return Flag(f.italic); }>, 1},
    {"font_get_first", ResourceNumber<Fonts, [](const CFont& f) { return double(f.first); }>, 1},
    {"font_get_last", ResourceNumber<Fonts, [](const CFont& f) { return double(f.last); }>, 1},
    {"font_add", FontAdd, 6},
    {"font_add_sprite", FontAddSprite, 4},
    {"font_replace", FontReplace, 7},
    {"font_replace_sprite", FontReplaceSprite, 5},
    {"font_delete", FontDelete, 1},

    {"path_exists", ResourceExists<Paths>, 1},
    {"path_get_name", ResourceName<Paths>, 1},
    {"path_name", ResourceName<Paths>, 1},
    {"path_get_length", ResourceNumber<Paths, [](const CPath& p) { return p.Length(); }>, 1},
    {"path_get_kind", ResourceNumber<Paths, [](const CPath& p) { return double(p.kind); }>, 1},
    {"path_get_closed", ResourceNumber<Paths, [](const CPath& p) { return Flag(p.closed); }>, 1},
    {"path_get_precision", ResourceNumber<Paths, [](const CPath& p) { return double(p.precision); }>, 1},
    {"path_get_number", ResourceNumber<Paths, [](const CPath& p) { return double(p.Points().size()); }>, 1},
    {"path_get_point_x", PathPoint<PointX>, 2},
    {"path_get_point_y", PathPoint<PointY>, 2},
    {"path_get_point_speed", PathPoint<PointSpeed>, 2},
    {"path_get_x", PathPosition<PointX>, 2},
    {"path_get_y", PathPosition<PointY>, 2},
    {"path_get_speed", PathPosition<PointSpeed>, 2},

    {"script_exists", ResourceExists<Scripts>, 1},
    {"script_get_name", ResourceName<Scripts>, 1},
    {"script_name", ResourceName<Scripts>, 1},
    {"script_get_text", ResourceText<Scripts, [](const CScript& s) { return s.source; }>, 1},

    {"timeline_exists", ResourceExists<TimeLines>, 1},
    {"timeline_get_name", ResourceName<TimeLines>, 1},
    {"timeline_name", ResourceName<TimeLines>, 1},

    {"object_exists", ResourceExists<Objects>, 1},
    {"object_get_name", ResourceName<Objects>, 1},
    {"object_name", ResourceName<Objects>, 1},
    {"object_get_sprite", ResourceNumber<Objects, [](const CObject& o) { return double(o.sprite_index); }>, 1},
    {"object_get_depth", ResourceNumber<Objects, [](const CObject& o) { return double(o.depth); }>, 1},
    {"object_get_mask", ResourceNumber<Objects, [](const CObject& o) { return double(o.mask_index); }>, 1},
    {"object_get_parent", ResourceNumber<Objects, [](const CObject& o) { return double(o.parent_index); }>, 1},
    {"object_get_solid", ResourceNumber<Objects, [](const CObject& o) { return Flag(o.solid); }>, 1},
    {"object_get_visible", ResourceNumber<Objects, [](const CObject& o) { return Flag(o.visible); }>, 1},
    {"object_get_persistent", ResourceNumber<Objects, [](const CObject& o) { return Flag(o.persistent); }>, 1},
    {"object_is_ancestor", ObjectIsAncestor, 2},

    {"room_exists", ResourceExists<Rooms>, 1},
    {"room_get_name", ResourceName<Rooms>, 1},
    {"room_name", ResourceName<Rooms>, 1},
};

}  // namespace

// The table is a static array, so the span stays valid for the whole run. The handlers read args
// without checking how many there are, so the count in each row must cover the highest one used:
// SpriteReplace reads args[6] and is listed with 7.
std::span<const FunctionDef> ResourceFunctions() { return kResourceFunctions; }

}  // namespace quillon
