/*
 * Turns a project folder, described by its game.json, into a game file ready to be written.
 * ReadProject parses the manifest, collects the resource names of each kind, then reads the
 * resources into records and hands them to WriteSections. The readers share a pattern: they refuse
 * unknown keys, take typed fields with defaults, and carry a "where" text so that an error names
 * its place in the manifest. Names are collected before the resources that refer to them, and the
 * id counters for instances and tiles run on from room to room.
 */
#include "Project_Reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "graphics/BM32_Bitmap.h"
#include "graphics/Graphics_Text.h"
#include "platform/Platform_Picture.h"
#include "writer/Resource_Writer.h"

namespace quillon::pack {

namespace {

using nlohmann::json;

constexpr uint8_t kPngSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

// Throws a runtime_error, which the json::exception handler in ReadProject does not catch, so the
// "game.json: " prefix is not added twice. The noreturn mark lets Field and EventType end in a
// call to it without returning a value.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("game.json: " + where + ": " + what);
}

// Builds the place shown in errors step by step: At("rooms", 2) gives "rooms[2]", and At of that
// with "width" gives "rooms[2].width". An empty parent stands for the manifest itself and adds no
// leading dot.
std::string At(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }
std::string At(const std::string& where, size_t index) { return where + "[" + std::to_string(index) + "]"; }

// Typed optional fields: absent gives the default, a wrong type is an error.
template <class T>
T Field(const json& object, const char* key, T fallback, const std::string& where) {
    // On a value that is not an object, find returns end, so the fallback comes back and no error
    // is raised here. Callers rely on KnownKeys to refuse such a value. A null counts as absent.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return fallback;
    try {
        return found->get<T>();
    } catch (const json::exception&) {
        Fail(At(where, key), "has the wrong type");
    }
}

// An object whose every key the reader knows: a misspelt key would otherwise leave its
// field at the default without a word.
void KnownKeys(const json& object, const std::vector<std::string_view>& known, const std::string& where) {
    if (!object.is_object()) Fail(where, "must be an object");
    for (const auto& entry : object.items()) {
        const bool listed = std::find(known.begin(), known.end(), entry.key()) != known.end();
        if (!listed) Fail(At(where, entry.key()), "unknown key");
    }
}

// Returns a reference into the manifest, valid as long as the manifest lives. The empty array is
// static so that the reference stays valid after the return when the key is absent. Unlike in
// Field, a null here is an error, since it is not an array.
const json& List(const json& object, const char* key) {
    static const json empty = json::array();
    const auto found = object.find(key);
    if (found == object.end()) return empty;
    if (!found->is_array()) Fail(key, "must be an array");
    return *found;
}

class Project {
public:
    explicit Project(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // Reads the whole file in binary mode, so line ends and zero bytes arrive unchanged. Paths in
    // the manifest are relative to the project folder. The where argument is used for the error
    // text alone.
    Bytes ReadFile(const std::string& relative, const std::string& where) const {
        const std::filesystem::path path = dir_ / relative;
        std::ifstream in(path, std::ios::binary);
        if (!in) Fail(where, "cannot read '" + relative + "'");
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string ReadText(const std::string& relative, const std::string& where) const {
        const Bytes bytes = ReadFile(relative, where);
        return std::string(bytes.begin(), bytes.end());
    }

    // An image from a PNG or BMP file, as blue, green, red, alpha rows from the top.
    ImageRecord ReadImage(const std::string& relative, const std::string& where) const {
        const Bytes bytes = ReadFile(relative, where);
        ImageRecord image;
        // The kind of picture is told from the content, not from the file extension. The size test
        // must come first, because comparing eight bytes of a shorter file would read past its
        // end.
        if (bytes.size() >= 8 && std::equal(bytes.begin(), bytes.begin() + 8, kPngSignature)) {
            platform::PictureResult png = platform::DecodePicture(bytes);
            if (!png.picture) Fail(where, "'" + relative + "' is not a readable PNG picture");
            image.width = png.picture->width;
            image.height = png.picture->height;
            // A picture may have several frames; the first one is taken and its pixels are moved,
            // since the decoded picture is not used afterwards.
            image.pixels = std::move(png.picture->frames.front().pixels);
            return image;
        }
        TBitmap32 bitmap;
        if (!bitmap.LoadBmp(bytes)) Fail(where, "'" + relative + "' is neither a PNG nor a BMP picture");
        image.width = bitmap.width;
        image.height = bitmap.height;
        image.pixels = std::move(bitmap.pixels);
        return image;
    }

    // Code given inline ("code") or in a file ("code_file").
    std::string Code(const json& object, const char* inlineKey, const char* fileKey, const std::string& where) const {
        // When both keys are present, the file wins and the inline text is ignored. With neither,
        // the code is an empty string, which is not an error.
        if (object.contains(fileKey)) return ReadText(Field<std::string>(object, fileKey, "", where), At(where, fileKey));
        return Field<std::string>(object, inlineKey, "", where);
    }

private:
    std::filesystem::path dir_;
};

// Resource names of one kind, for references by name.
class Names {
public:
    // The count goes up even when the name is already taken, so an index stays equal to the slot
    // in the list. For the names a, b, a the map holds a = 0 and b = 1, and the third slot can be
    // reached by its index 2.
    void Add(const std::string& name) { index_.emplace(name, int32_t(count_++)); }
    // A name, an index, or absent/null for -1.
    int32_t Resolve(const json& object, const char* key, const std::string& where) const {
        const auto found = object.find(key);
        if (found == object.end() || found->is_null()) return -1;
        // An integer is passed on without a lookup, so a slot can be referred to even if its name
        // is shared with an earlier one.
        if (found->is_number_integer()) return found->get<int32_t>();
        if (!found->is_string()) Fail(At(where, key), "must be a name or an index");
        const auto named = index_.find(found->get<std::string>());
        if (named == index_.end()) Fail(At(where, key), "no resource named '" + found->get<std::string>() + "'");
        return named->second;
    }

private:
    // Maps a name to the index of the first slot that carries it; count_ is the number of slots
    // seen, which can be larger than the map.
    std::map<std::string, int32_t> index_;
    size_t count_ = 0;
};

// Reads one list of resources into slots, calling read for each entry that is not null. The name
// is taken here and not by the reader, yet it is part of the same object, so the key list of each
// reader must include "name" or KnownKeys would refuse the entry.
template <class R, class F>
WrappedSection<R> ReadWrapped(const json& manifest, const char* key, F read) {
    WrappedSection<R> section;
    const json& list = List(manifest, key);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = At(key, i);
        if (list[i].is_null()) {  // an empty slot keeps later indices in place
            section.slots.push_back(std::nullopt);
            continue;
        }
        // The braces fix the order: the name is evaluated first, then read. An entry that is not
        // an object gets past the first step with the fallback name and is refused by the reader's
        // KnownKeys.
        section.slots.push_back(Named<R>{Field<std::string>(list[i], "name", "", where), read(list[i], where)});
    }
    return section;
}

// An empty slot is added too, so that the count moves on with the list: for a, null, b the name b
// resolves to 2, the same slot ReadWrapped gives it.
Names NamesOf(const json& manifest, const char* key) {
    Names names;
    for (const json& entry : List(manifest, key)) names.Add(entry.is_null() ? std::string() : Field<std::string>(entry, "name", "", key));
    return names;
}

// --- Masks, built here from the images as the authoring tool would ----------------

struct MaskSpec {
    // The shape is 0 for precise, 1 for rectangle, 2 for ellipse and 3 for diamond. The box kind
    // is 0 for automatic, 1 for full and 2 for the four numbers in box, which are not used for the
    // other two kinds.
    int32_t shape = 0, tolerance = 0, box_kind = 0;
    int32_t box[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

// Without a "mask" key the sprite gets a precise mask with tolerance 0 and an automatic box. The
// shape names are checked before the map is read with at, so an unknown name gives a located error
// and not an out_of_range exception.
MaskSpec ReadMaskSpec(const json& sprite, const std::string& where) {
    MaskSpec spec;
    const auto found = sprite.find("mask");
    if (found == sprite.end()) return spec;
    const std::string at = At(where, "mask");
    KnownKeys(*found, {"shape", "tolerance", "box"}, at);
    static const std::map<std::string, int32_t> shapes = {{"precise", 0}, {"rectangle", 1}, {"ellipse", 2}, {"diamond", 3}};
    const std::string shape = Field<std::string>(*found, "shape", "precise", at);
    if (!shapes.contains(shape)) Fail(At(at, "shape"), "must be precise, rectangle, ellipse or diamond");
    spec.shape = shapes.at(shape);
    // A tolerance outside the range of an alpha byte is brought to the nearest end instead of
    // being refused: 300 becomes 255, with which no pixel counts as solid, as alpha must be above
    // it.
    spec.tolerance = std::clamp(Field<int32_t>(*found, "tolerance", 0, at), 0, 255);
    // The box may be a word or an array, so it is fetched as plain JSON and its form is tested
    // below. The array needs exactly four integers, which is checked before get is called on them.
    const json box = found->value("box", json("automatic"));
    if (box == "automatic") {
        spec.box_kind = 0;
    } else if (box == "full") {
        spec.box_kind = 1;
    } else if (box.is_array() && box.size() == 4 && std::all_of(box.begin(), box.end(), [](const json& v) { return v.is_number_integer(); })) {
        spec.box_kind = 2;
        for (int i = 0; i < 4; ++i) spec.box[i] = box[size_t(i)].get<int32_t>();
    } else {
        Fail(At(at, "box"), "must be \"automatic\", \"full\" or [left, top, right, bottom]");
    }
    return spec;
}

// The fourth byte of a pixel is its alpha. For an image 10 wide, the pixel at x 3, y 2 has its
// alpha at (2 * 10 + 3) * 4 + 3 = 95. The caller must keep x and y inside the image.
uint8_t Alpha(const ImageRecord& image, int32_t x, int32_t y) {
    return image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3];
}

// Sets each bit inside the mask's box, on or off, and leaves the bits outside it alone. The image
// is needed for the precise shape; without one that shape fills the box like a rectangle.
// BuildMask calls it with an image, and SharedMask calls it without one to draw the other shapes
// over a grown box.
void MarkShape(MaskRecord& mask, const ImageRecord* image, const MaskSpec& spec) {
    const double cx = (mask.left + mask.right) / 2.0, cy = (mask.top + mask.bottom) / 2.0;
    // The extra half reaches from a pixel's centre to its outer edge, and keeps the radius above
    // zero for a box one pixel wide. A box from 0 to 3 has its centre at 1.5 and a radius of 2, so
    // u runs from -0.75 to 0.75.
    const double rx = cx - mask.left + 0.5, ry = cy - mask.top + 0.5;
    // The loops are clipped to the mask, so a box that reaches outside cannot index past the bits.
    // A box whose left is beyond its right marks nothing.
    for (int32_t y = std::max(mask.top, 0); y <= std::min(mask.bottom, mask.height - 1); ++y) {
        for (int32_t x = std::max(mask.left, 0); x <= std::min(mask.right, mask.width - 1); ++x) {
            const double u = (x - cx) / rx, v = (y - cy) / ry;
            bool on = false;
            if (spec.shape == 0) on = image && Alpha(*image, x, y) > spec.tolerance;
            if (spec.shape == 1 || (spec.shape == 0 && !image)) on = true;
            // In a box of 4 by 4 the corner has u and v of 0.75, giving 1.125, so it stays off.
            // Its neighbour on the top row gives 0.0625 + 0.5625 = 0.625 and is on.
            if (spec.shape == 2) on = u * u + v * v < 1;
            // In the same 4 by 4 box that neighbour gives 0.25 + 0.75 = 1, which is not below 1,
            // so the diamond covers the middle four pixels.
            if (spec.shape == 3) on = std::fabs(u) + std::fabs(v) < 1;
            mask.bits[size_t(y) * size_t(mask.width) + size_t(x)] = on;
        }
    }
}

// Makes the mask of one image: all bits start at 0, the box is fixed according to the box kind,
// and MarkShape then fills it. The box must come first, because the ellipse and diamond take their
// centre and radii from it.
MaskRecord BuildMask(const ImageRecord& image, const MaskSpec& spec) {
    MaskRecord mask;
    mask.width = image.width;
    mask.height = image.height;
    mask.bits.assign(size_t(image.width) * size_t(image.height), 0);
    if (spec.box_kind == 0) {
        // Left and top start at the far edges so that min can pull them in; right and bottom grow
        // from their starting values. In an image of 8 by 8 whose first solid pixel is at x 2, y
        // 3, left goes from 7 to 2 and top from 7 to 3.
        mask.left = image.width - 1;
        mask.top = image.height - 1;
        for (int32_t y = 0; y < image.height; ++y) {
            for (int32_t x = 0; x < image.width; ++x) {
                // This is the reverse of the test in MarkShape, so the automatic box encloses the
                // same pixels that a precise mask marks.
                if (Alpha(image, x, y) <= spec.tolerance) continue;
                mask.left = std::min(mask.left, x);
                mask.right = std::max(mask.right, x);
                mask.top = std::min(mask.top, y);
                mask.bottom = std::max(mask.bottom, y);
            }
        }
    } else if (spec.box_kind == 1) {
        mask.right = image.width - 1;
        mask.bottom = image.height - 1;
    } else {
        // The given box is cut to the image: [-3, 0, 99, 10] on an image of 16 by 16 becomes 0, 0,
        // 15, 10.
        mask.left = std::max(spec.box[0], 0);
        mask.top = std::max(spec.box[1], 0);
        mask.right = std::min(spec.box[2], image.width - 1);
        mask.bottom = std::min(spec.box[3], image.height - 1);
    }
    MarkShape(mask, &image, spec);
    return mask;
}

// One mask for all subimages: the union of their masks, shapes drawn over the union box.
MaskRecord SharedMask(const std::vector<ImageRecord>& images, const MaskSpec& spec) {
    // Taking the first image needs a list that is not empty, which ReadSprite checks before the
    // call.
    MaskRecord mask = BuildMask(images.front(), spec);
    for (size_t i = 1; i < images.size(); ++i) {
        const MaskRecord next = BuildMask(images[i], spec);
        mask.left = std::min(mask.left, next.left);
        mask.top = std::min(mask.top, next.top);
        mask.right = std::max(mask.right, next.right);
        mask.bottom = std::max(mask.bottom, next.bottom);
        // Precise masks are joined bit by bit, so a pixel is solid when it is solid in at least
        // one subimage. The loops stop at the smaller of the two sizes, and each mask is indexed
        // with its own width.
        if (spec.shape == 0) {
            for (int32_t y = 0; y < std::min(mask.height, next.height); ++y) {
                for (int32_t x = 0; x < std::min(mask.width, next.width); ++x) {
                    if (next.bits[size_t(y) * size_t(next.width) + size_t(x)]) mask.bits[size_t(y) * size_t(mask.width) + size_t(x)] = 1;
                }
            }
        } else {
            // The other shapes depend on the box, so they are drawn again over the grown box. The
            // former box lies inside the new one, so the redraw replaces the old shape instead of
            // adding to it.
            MarkShape(mask, nullptr, spec);
        }
    }
    return mask;
}

// --- Resource kinds -----------------------------------------------------------------

struct References {
    // ReadProject fills these by position. Two members swapped here without the same swap there
    // would still compile, but names would then be looked up among resources of the wrong kind.
    Names sprites, backgrounds, paths, scripts, fonts, time_lines, objects, rooms, triggers;
};

// Reads the subimages first and then builds the masks from their alpha: one per subimage when they
// are separate, otherwise one shared by the sprite. A sprite without images gets no mask.
SpriteRecord ReadSprite(const Project& project, const json& j, const std::string& where) {
    KnownKeys(j, {"name", "origin", "images", "separate_masks", "mask"}, where);
    SpriteRecord sprite;
    // The call to value returns a new object, which the const reference keeps alive to the end of
    // the method.
    const json& origin = j.value("origin", json::array({0, 0}));
    if (!origin.is_array() || origin.size() != 2) Fail(At(where, "origin"), "must be [x, y]");
    sprite.origin_x = origin[0].get<int32_t>();
    sprite.origin_y = origin[1].get<int32_t>();
    const json images = j.value("images", json::array());
    for (size_t i = 0; i < images.size(); ++i) {
        const std::string at = At(At(where, "images"), i);
        if (!images[i].is_string()) Fail(at, "must be a file name");
        sprite.subimages.push_back(project.ReadImage(images[i].get<std::string>(), at));
        // Each subimage is compared with the first, which passes against itself. With equal sizes,
        // the boxes and bits joined in SharedMask refer to the same pixels.
        if (sprite.subimages.back().width != sprite.subimages.front().width ||
            sprite.subimages.back().height != sprite.subimages.front().height) {
            Fail(at, "differs in size from the first subimage");
        }
    }
    sprite.separate_masks = Field<bool>(j, "separate_masks", false, where);
    const MaskSpec spec = ReadMaskSpec(j, where);
    if (sprite.separate_masks) {
        for (const ImageRecord& image : sprite.subimages) sprite.masks.push_back(BuildMask(image, spec));
    } else if (!sprite.subimages.empty()) {
        sprite.masks.push_back(SharedMask(sprite.subimages, spec));
    }
    return sprite;
}

// The file is optional; without it the data, file name and extension keep the record's starting
// values.
SoundRecord ReadSound(const Project& project, const json& j, const std::string& where) {
    KnownKeys(j, {"name", "kind", "file", "effects", "volume", "pan", "preload"}, where);
    SoundRecord sound;
    sound.kind = Field<int32_t>(j, "kind", 0, where);
    if (j.contains("file")) {
        const std::string file = Field<std::string>(j, "file", "", where);
        sound.data = project.ReadFile(file, At(where, "file"));
        // The folder part is used for reading and then dropped: "audio/jump.wav" is stored as
        // "jump.wav", with the extension ".wav" including its dot.
        sound.file_name = std::filesystem::path(file).filename().string();
        sound.extension = std::filesystem::path(file).extension().string();
    }
    sound.effects = Field<int32_t>(j, "effects", 0, where);
    sound.volume = Field<double>(j, "volume", 1.0, where);
    sound.pan = Field<double>(j, "pan", 0.0, where);
    sound.preload = Field<bool>(j, "preload", true, where);
    return sound;
}

// The glyphs come from a given sheet or from rendering the named font. In both cases the "glyphs"
// list is applied last, so its entries replace what was there for the same character code.
FontRecord ReadFont(const Project& project, const json& j, const std::string& where) {
    KnownKeys(j, {"name", "font", "size", "bold", "italic", "first", "last", "sheet", "glyphs"}, where);
    FontRecord font;
    font.name = Field<std::string>(j, "font", "Arial", where);
    font.size = Field<int32_t>(j, "size", 12, where);
    font.bold = Field<bool>(j, "bold", false, where);
    font.italic = Field<bool>(j, "italic", false, where);
    font.first = Field<int32_t>(j, "first", 32, where);
    font.last = Field<int32_t>(j, "last", 127, where);
    if (j.contains("sheet")) {
        // The glyph sheet is a picture whose alpha is each pixel's coverage.
        const ImageRecord sheet = project.ReadImage(Field<std::string>(j, "sheet", "", where), At(where, "sheet"));
        font.sheet_width = sheet.width;
        font.sheet_height = sheet.height;
        // Starts at the first alpha byte and takes one byte in four, so a sheet of w by h pixels
        // gives w * h coverage bytes.
        for (size_t i = 3; i < sheet.pixels.size(); i += 4) font.sheet.push_back(sheet.pixels[i]);
    }
    if (!j.contains("sheet")) {
        // A font named without a sheet is rendered as the runner renders fonts made at
        // run time.
        RGlyphSheet rendered = RenderGlyphSheet(font.name, font.size, font.bold, font.italic, font.first, font.last);
        // The range that was really rendered replaces the requested one, so that first and last
        // agree with the glyphs stored below.
        font.first = rendered.first;
        font.last = rendered.last;
        // The position in the rendered list is kept as the position in the record, the same index
        // that the "glyphs" list below addresses by character code.
        for (size_t c = 0; c < rendered.glyphs.size(); ++c) {
            const RGlyph& g = rendered.glyphs[c];
            font.glyphs[c] = {g.x, g.y, g.w, g.h, g.shift, g.offset};
        }
        font.sheet_width = rendered.width;
        font.sheet_height = rendered.height;
        font.sheet = std::move(rendered.coverage);
    }
    const json glyphs = j.value("glyphs", json::array());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const json& g = glyphs[i];
        // The code comes first and the other six numbers follow in the record's order: [65, 0, 0,
        // 10, 16, 11, 1] gives character 65 a cell of 10 by 16 at 0, 0 with shift 11 and offset 1.
        if (!g.is_array() || g.size() != 7) Fail(At(At(where, "glyphs"), i), "must be [code, x, y, w, h, shift, offset]");
        const int32_t code = g[0].get<int32_t>();
        // The code is used as an index on the next line, so it must be checked before that.
        if (code < 0 || code > 255) Fail(At(At(where, "glyphs"), i), "character code outside 0..255");
        font.glyphs[size_t(code)] = {g[1].get<int32_t>(), g[2].get<int32_t>(), g[3].get<int32_t>(),
                                     g[4].get<int32_t>(), g[5].get<int32_t>(), g[6].get<int32_t>()};
    }
    return font;
}

// Smooth paths are stored as kind 1 and straight ones as kind 0. A path is closed unless the
// manifest says otherwise.
PathRecord ReadPath(const json& j, const std::string& where) {
    KnownKeys(j, {"name", "smooth", "closed", "precision", "points"}, where);
    PathRecord path;
    path.kind = Field<bool>(j, "smooth", false, where) ? 1 : 0;
    path.closed = Field<bool>(j, "closed", true, where);
    path.precision = Field<int32_t>(j, "precision", 4, where);
    for (const json& p : j.value("points", json::array())) {
        if (!p.is_array() || p.size() < 2 || p.size() > 3) Fail(At(where, "points"), "each point must be [x, y] or [x, y, speed]");
        // A point without a speed gets 100, so [10, 20] and [10, 20, 100] are the same point.
        path.points.push_back({p[0].get<double>(), p[1].get<double>(), p.size() == 3 ? p[2].get<double>() : 100.0});
    }
    return path;
}

// Reads an action in two steps. The first branch sets the values that follow from its form, code
// or function call; the fields after it then take those values as their defaults, so a manifest
// can still override the kind or the execution. If code is present, "function" and "arguments" are
// not looked at.
ActionRecord ReadAction(const Project& project, const json& j, const std::string& where) {
    KnownKeys(j, {"code", "code_file", "function", "arguments", "argument_kinds", "kind", "execution", "library_id",
                  "action_id", "relative", "question", "not", "applies_to"},
              where);
    ActionRecord action;
    if (j.contains("code") || j.contains("code_file")) {
        // A code action: the code is its first argument.
        action.kind = 7;
        action.execution = 2;
        action.argument_count = 1;
        action.argument_kinds = {1};
        action.argument_texts = {project.Code(j, "code", "code_file", where)};
    } else {
        // Naming a function selects execution 1; an action with neither code nor function gets 0.
        action.execution = j.contains("function") ? 1 : 0;
        action.function_name = Field<std::string>(j, "function", "", where);
        action.argument_texts = Field<std::vector<std::string>>(j, "arguments", {}, where);
        if (action.argument_texts.size() > 8) Fail(At(where, "arguments"), "an action takes at most 8 arguments");
        action.argument_count = int32_t(action.argument_texts.size());
        // Without a list of kinds, each argument gets kind 0, so the list is as long as the texts.
        action.argument_kinds = Field<std::vector<int32_t>>(j, "argument_kinds", std::vector<int32_t>(action.argument_texts.size(), 0), where);
    }
    action.kind = Field<int32_t>(j, "kind", action.kind, where);
    action.execution = Field<int32_t>(j, "execution", action.execution, where);
    action.library_id = Field<int32_t>(j, "library_id", action.library_id, where);
    action.action_id = Field<int32_t>(j, "action_id", action.action_id, where);
    // The flag records that the key is present, whatever its value: "relative": false still sets
    // use_relative. The same holds for applies_to below, where -1 is the value used when the key
    // is absent.
    action.use_relative = j.contains("relative");
    action.relative = Field<bool>(j, "relative", false, where);
    action.question = Field<bool>(j, "question", false, where);
    action.is_not = Field<bool>(j, "not", false, where);
    action.use_applies_to = j.contains("applies_to");
    action.applies_to = Field<int32_t>(j, "applies_to", -1, where);
    return action;
}

// Shared by object events and time line moments, which both hold their steps under "actions". The
// actions keep the order of the manifest, and an absent list gives an event without actions.
EventRecord ReadActions(const Project& project, const json& j, const std::string& where) {
    EventRecord event;
    const json actions = j.value("actions", json::array());
    for (size_t i = 0; i < actions.size(); ++i) event.actions.push_back(ReadAction(project, actions[i], At(At(where, "actions"), i)));
    return event;
}

// Accepts a number as it stands or one of the names in the table. A missing type becomes null,
// matches neither form and ends in the error, so an event cannot get a type by default.
int32_t EventType(const json& j, const std::string& where) {
    static const std::map<std::string, int32_t> types = {
        {"create", 0}, {"destroy", 1}, {"alarm", 2},    {"step", 3},       {"collision", 4},   {"keyboard", 5},
        {"mouse", 6},  {"other", 7},   {"draw", 8},     {"keypress", 9},   {"keyrelease", 10}, {"trigger", 11}};
    const json type = j.value("type", json());
    if (type.is_number_integer()) return type.get<int32_t>();
    if (type.is_string() && types.contains(type.get<std::string>())) return types.at(type.get<std::string>());
    Fail(At(where, "type"), "unknown event type");
}

// References go through the collected names, so a parent may stand later in the list than its
// child. A sprite, mask or parent that is not given becomes -1.
ObjectRecord ReadObject(const Project& project, const References& refs, const json& j, const std::string& where) {
    KnownKeys(j, {"name", "sprite", "mask", "parent", "solid", "visible", "depth", "persistent", "events"}, where);
    ObjectRecord object;
    object.sprite = refs.sprites.Resolve(j, "sprite", where);
    object.mask = refs.sprites.Resolve(j, "mask", where);
    object.parent = refs.objects.Resolve(j, "parent", where);
    object.solid = Field<bool>(j, "solid", false, where);
    object.visible = Field<bool>(j, "visible", true, where);
    object.depth = Field<int32_t>(j, "depth", 0, where);
    object.persistent = Field<bool>(j, "persistent", false, where);
    const json events = j.value("events", json::array());
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string at = At(At(where, "events"), i);
        KnownKeys(events[i], {"type", "number", "actions"}, at);
        ObjectEventRecord entry;
        entry.type = EventType(events[i], at);
        // Collision events name their other object; trigger events their trigger.
        const Names* names = entry.type == 4 ? &refs.objects : entry.type == 11 ? &refs.triggers : nullptr;
        // With the object "wall" in slot 2, a collision event with the number "wall" or 2 is
        // stored as 2. Other event types take a plain integer, and a name there is reported as a
        // wrong type. Without a number the result is 0.
        entry.number = names && events[i].contains("number") ? names->Resolve(events[i], "number", at)
                                                             : Field<int32_t>(events[i], "number", 0, at);
        // Resolve gives -1 for a null, so this also refuses a collision or trigger event whose
        // number is null.
        if (entry.number < 0) Fail(At(at, "number"), "must not be negative");
        entry.event = ReadActions(project, events[i], at);
        object.events.push_back(std::move(entry));
    }
    return object;
}

// The two counters belong to the caller and go up with each instance and tile read, so ids do not
// repeat from one room to the next. They depend on the order of the rooms and of the lists inside
// them: inserting an instance shifts the ids of those after it.
RoomRecord ReadRoom(const Project& project, const References& refs, const json& j, const std::string& where,
                    int32_t& lastInstance, int32_t& lastTile) {
    KnownKeys(
        j,
        {"name", "caption", "width", "height", "speed", "persistent", "background_colour", "show_background_colour",
         "creation_code", "creation_code_file", "backgrounds", "views_enabled", "views", "instances", "tiles"},
        where);
    RoomRecord room;
    room.caption = Field<std::string>(j, "caption", "", where);
    room.width = Field<int32_t>(j, "width", 640, where);
    room.height = Field<int32_t>(j, "height", 480, where);
    room.speed = Field<int32_t>(j, "speed", 30, where);
    room.persistent = Field<bool>(j, "persistent", false, where);
    room.background_colour = Field<int32_t>(j, "background_colour", 12632256, where);
    room.show_background_colour = Field<bool>(j, "show_background_colour", true, where);
    room.creation_code = project.Code(j, "creation_code", "creation_code_file", where);
    const json layers = j.value("backgrounds", json::array());
    // The layers are written by index into the room's own slots, so the limit must be checked
    // before the loop. Slots beyond the given list keep the record's starting values.
    if (layers.size() > 8) Fail(At(where, "backgrounds"), "a room has at most 8 background layers");
    for (size_t i = 0; i < layers.size(); ++i) {
        const std::string at = At(At(where, "backgrounds"), i);
        KnownKeys(layers[i],
                  {"visible", "foreground", "background", "x", "y", "tile_horizontally", "tile_vertically", "hspeed",
                   "vspeed", "stretch"},
                  at);
        LayerRecord& l = room.layers[i];
        l.visible = Field<bool>(layers[i], "visible", true, at);
        l.foreground = Field<bool>(layers[i], "foreground", false, at);
        l.background = refs.backgrounds.Resolve(layers[i], "background", at);
        l.x = Field<int32_t>(layers[i], "x", 0, at);
        l.y = Field<int32_t>(layers[i], "y", 0, at);
        l.tile_horizontally = Field<bool>(layers[i], "tile_horizontally", true, at);
        l.tile_vertically = Field<bool>(layers[i], "tile_vertically", true, at);
        l.hspeed = Field<int32_t>(layers[i], "hspeed", 0, at);
        l.vspeed = Field<int32_t>(layers[i], "vspeed", 0, at);
        l.stretch = Field<bool>(layers[i], "stretch", false, at);
    }
    room.views_enabled = Field<bool>(j, "views_enabled", false, where);
    const json views = j.value("views", json::array());
    // Checked before the loop for the same reason as the layers: the index goes straight into the
    // room's view slots.
    if (views.size() > 8) Fail(At(where, "views"), "a room has at most 8 views");
    for (size_t i = 0; i < views.size(); ++i) {
        const std::string at = At(At(where, "views"), i);
        KnownKeys(
            views[i],
            {"visible", "view_x", "view_y", "view_width", "view_height", "port_x", "port_y", "port_width",
             "port_height", "horizontal_border", "vertical_border", "horizontal_speed", "vertical_speed", "object"},
            at);
        ViewRecord& v = room.views[i];
        v.visible = Field<bool>(views[i], "visible", true, at);
        v.view_x = Field<int32_t>(views[i], "view_x", 0, at);
        v.view_y = Field<int32_t>(views[i], "view_y", 0, at);
        v.view_width = Field<int32_t>(views[i], "view_width", 640, at);
        v.view_height = Field<int32_t>(views[i], "view_height", 480, at);
        v.port_x = Field<int32_t>(views[i], "port_x", 0, at);
        v.port_y = Field<int32_t>(views[i], "port_y", 0, at);
        // The port takes the size of the view unless it is given, so the view's size must be read
        // first. A view 320 wide without a port width gets a port 320 wide and is not scaled.
        v.port_width = Field<int32_t>(views[i], "port_width", v.view_width, at);
        v.port_height = Field<int32_t>(views[i], "port_height", v.view_height, at);
        v.horizontal_border = Field<int32_t>(views[i], "horizontal_border", 32, at);
        v.vertical_border = Field<int32_t>(views[i], "vertical_border", 32, at);
        v.horizontal_speed = Field<int32_t>(views[i], "horizontal_speed", -1, at);
        v.vertical_speed = Field<int32_t>(views[i], "vertical_speed", -1, at);
        v.object = refs.objects.Resolve(views[i], "object", at);
    }
    const json instances = j.value("instances", json::array());
    for (size_t i = 0; i < instances.size(); ++i) {
        const std::string at = At(At(where, "instances"), i);
        KnownKeys(instances[i], {"object", "x", "y", "creation_code", "creation_code_file"}, at);
        InstanceRecord instance;
        instance.object = refs.objects.Resolve(instances[i], "object", at);
        // Resolve gives -1 for an absent or null object. That is allowed in a view, but an
        // instance has to be made from something, so it is refused here.
        if (instance.object < 0) Fail(At(at, "object"), "an instance needs an object");
        instance.x = Field<int32_t>(instances[i], "x", 0, at);
        instance.y = Field<int32_t>(instances[i], "y", 0, at);
        // The counter holds the last id given out, so it goes up before use: from 100000 the first
        // instance gets 100001.
        instance.id = ++lastInstance;
        instance.creation_code = project.Code(instances[i], "creation_code", "creation_code_file", at);
        room.instances.push_back(std::move(instance));
    }
    const json tiles = j.value("tiles", json::array());
    for (size_t i = 0; i < tiles.size(); ++i) {
        const std::string at = At(At(where, "tiles"), i);
        KnownKeys(tiles[i], {"background", "x", "y", "left", "top", "width", "height", "depth"}, at);
        TileRecord tile;
        tile.background = refs.backgrounds.Resolve(tiles[i], "background", at);
        tile.x = Field<int32_t>(tiles[i], "x", 0, at);
        tile.y = Field<int32_t>(tiles[i], "y", 0, at);
        tile.left = Field<int32_t>(tiles[i], "left", 0, at);
        tile.top = Field<int32_t>(tiles[i], "top", 0, at);
        tile.width = Field<int32_t>(tiles[i], "width", 0, at);
        tile.height = Field<int32_t>(tiles[i], "height", 0, at);
        tile.depth = Field<int32_t>(tiles[i], "depth", 1000000, at);
        // Tiles have a counter of their own, apart from the instances, that works in the same way.
        tile.id = ++lastTile;
        room.tiles.push_back(tile);
    }
    return room;
}

// Reads the packages with their files, functions and constants. Function ids come from one counter
// for the whole manifest: if the first package has three functions, they get 0 to 2 and the next
// package starts at 3. Moving a function or package in the manifest therefore changes ids.
std::vector<ExtensionPackageRecord> ReadPackages(const Project& project, const json& manifest) {
    std::vector<ExtensionPackageRecord> packages;
    int32_t nextId = 0;
    const json& list = List(manifest, "extension_packages");
    for (size_t p = 0; p < list.size(); ++p) {
        const std::string where = At("extension_packages", p);
        KnownKeys(list[p], {"name", "folder", "files"}, where);
        ExtensionPackageRecord package;
        package.name = Field<std::string>(list[p], "name", "", where);
        package.folder_name = Field<std::string>(list[p], "folder", "ext" + std::to_string(p), where);
        const json files = list[p].value("files", json::array());
        for (size_t f = 0; f < files.size(); ++f) {
            const std::string at = At(At(where, "files"), f);
            KnownKeys(files[f], {"file", "name", "kind", "init", "final", "functions", "constants"}, at);
            ExtensionFileRecord file;
            const std::string source = Field<std::string>(files[f], "file", "", at);
            // The stored name defaults to the last part of the source path, so "libs/sound.dll"
            // becomes "sound.dll" unless a name is given.
            file.file_name = Field<std::string>(files[f], "name", std::filesystem::path(source).filename().string(), at);
            file.kind = Field<int32_t>(files[f], "kind", 4, at);
            file.init_function = Field<std::string>(files[f], "init", "", at);
            file.final_function = Field<std::string>(files[f], "final", "", at);
            // A file of kind 3 is listed without contents, so its source is not opened and need
            // not exist in the project.
            if (file.kind != 3) file.contents = project.ReadFile(source, At(at, "file"));
            for (const json& fn : files[f].value("functions", json::array())) {
                KnownKeys(
                    fn, {"name", "external_name", "call_convention", "argument_types", "argument_count", "result_type"},
                    At(at, "functions"));
                ExtensionFunctionRecord function;
                function.name = Field<std::string>(fn, "name", "", at);
                function.external_name = Field<std::string>(fn, "external_name", "", at);
                function.call_convention = Field<int32_t>(fn, "call_convention", 0, at);
                function.id = nextId++;
                const std::vector<int32_t> types = Field<std::vector<int32_t>>(fn, "argument_types", {}, at);
                // The types are copied below into the record's own array without a further check,
                // so a longer list must be stopped here.
                if (types.size() > 17) Fail(at, "a function has at most 17 argument types");
                // The count follows the list of types unless it is given: two types make a count
                // of 2. Places after the copied types keep their starting value.
                function.argument_count = Field<int32_t>(fn, "argument_count", int32_t(types.size()), at);
                std::copy(types.begin(), types.end(), function.argument_types.begin());
                function.result_type = Field<int32_t>(fn, "result_type", 2, at);
                file.functions.push_back(std::move(function));
            }
            for (const json& c : files[f].value("constants", json::array())) {
                KnownKeys(c, {"name", "value"}, At(at, "constants"));
                file.constants.push_back({700, Field<std::string>(c, "name", "", at), Field<std::string>(c, "value", "", at)});
            }
            package.files.push_back(std::move(file));
        }
        packages.push_back(std::move(package));
    }
    return packages;
}

// Returns the file's bytes as they are, not decoded pixels as ReadImage does, so a PNG cannot be
// accepted here. An absent key gives nullopt, which the settings keep as "no picture". The size is
// tested before the two signature bytes are looked at.
std::optional<Bytes> SettingsPicture(const Project& project, const json& settings, const char* key) {
    if (!settings.contains(key)) return std::nullopt;
    const std::string file = Field<std::string>(settings, key, "", "settings");
    Bytes bytes = project.ReadFile(file, At("settings", key));
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') Fail(At("settings", key), "must be a BMP file");
    return bytes;
}

// The two helpers below both read a field and add its key to the known list, so a new setting
// needs one line and its key cannot be forgotten. The defaults are the values the record starts
// with.
SettingsRecord ReadSettingsRecord(const Project& project, const json& manifest) {
    SettingsRecord s;
    const json settings = manifest.value("settings", json::object());
    const std::string w = "settings";
    // The picture keys are listed by hand because SettingsPicture does not add them. The views
    // point at string literals, which live as long as the program.
    std::vector<std::string_view> known = {"bar_back", "bar_front", "loading_image"};
    auto flag = [&](const char* key, bool& field) {
        known.push_back(key);
        field = Field<bool>(settings, key, field, w);
    };
    auto number = [&](const char* key, int32_t& field) {
        known.push_back(key);
        field = Field<int32_t>(settings, key, field, w);
    };
    flag("start_fullscreen", s.start_fullscreen);
    flag("interpolate_pixels", s.interpolate_pixels);
    flag("no_border", s.no_border);
    flag("show_cursor", s.show_cursor);
    number("scaling", s.scaling);
    flag("allow_resize", s.allow_resize);
    flag("stay_on_top", s.stay_on_top);
    number("outside_colour", s.outside_colour);
    flag("set_resolution", s.set_resolution);
    number("colour_depth", s.colour_depth);
    number("resolution", s.resolution);
    number("frequency", s.frequency);
    flag("no_buttons", s.no_buttons);
    flag("vsync", s.vsync);
    flag("no_screensaver", s.no_screensaver);
    flag("key_f4", s.key_f4);
    flag("key_f1", s.key_f1);
    flag("key_esc", s.key_esc);
    flag("key_f5_f6", s.key_f5_f6);
    flag("key_f9", s.key_f9);
    flag("close_as_esc", s.close_as_esc);
    number("priority", s.priority);
    flag("freeze_unfocused", s.freeze_unfocused);
    flag("show_progress_bar", s.show_progress_bar);
    s.bar_back = SettingsPicture(project, settings, "bar_back");
    s.bar_front = SettingsPicture(project, settings, "bar_front");
    s.loading_image = SettingsPicture(project, settings, "loading_image");
    flag("loading_transparent", s.loading_transparent);
    number("loading_alpha", s.loading_alpha);
    flag("scale_progress_bar", s.scale_progress_bar);
    flag("display_errors", s.display_errors);
    flag("write_errors", s.write_errors);
    flag("abort_on_error", s.abort_on_error);
    flag("uninitialised_zero", s.uninitialised_zero);
    // Must come after the last flag or number call, since the list is complete only then; checked
    // earlier, valid keys would be refused as unknown. A settings value that is not an object is
    // also refused here.
    KnownKeys(settings, known, w);
    return s;
}

// The background colour and caption fall back to the record's own starting values, the other
// fields to the defaults written here. The text may be given inline or in a file, and the file
// wins if both are present.
GameInformationRecord ReadInformation(const Project& project, const json& manifest) {
    GameInformationRecord info;
    const json j = manifest.value("game_information", json::object());
    const std::string w = "game_information";
    KnownKeys(j,
              {"background_colour", "show_in_game_window", "caption", "left", "top", "width", "height", "show_border",
               "sizeable", "stay_on_top", "pause_game", "text", "file"},
              w);
    info.background_colour = Field<int32_t>(j, "background_colour", info.background_colour, w);
    info.show_in_game_window = Field<bool>(j, "show_in_game_window", false, w);
    info.caption = Field<std::string>(j, "caption", info.caption, w);
    info.left = Field<int32_t>(j, "left", -1, w);
    info.top = Field<int32_t>(j, "top", -1, w);
    info.width = Field<int32_t>(j, "width", 600, w);
    info.height = Field<int32_t>(j, "height", 400, w);
    info.show_border = Field<bool>(j, "show_border", true, w);
    info.sizeable = Field<bool>(j, "sizeable", true, w);
    info.stay_on_top = Field<bool>(j, "stay_on_top", false, w);
    info.pause_game = Field<bool>(j, "pause_game", true, w);
    info.text = project.Code(j, "text", "file", w);
    return info;
}

std::array<uint8_t, 16> ReadGuid(const json& manifest) {
    std::array<uint8_t, 16> guid{};
    const std::string hex = Field<std::string>(manifest, "guid", std::string(32, '0'), "");
    // Tested before the conversion, because stoi stops quietly at the first character it cannot
    // use: "1g" would give 1 without an error.
    if (hex.size() != 32 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        Fail("guid", "must be 32 hexadecimal digits");
    }
    // Two digits make one byte, in the order written: a guid starting with "0aff" gives the bytes
    // 10 and 255. No groups are swapped.
    for (size_t i = 0; i < 16; ++i) guid[i] = uint8_t(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
    return guid;
}

}  // namespace

// Reads the whole project or throws a runtime_error with a message that tells where the manifest
// is wrong. The order matters in two places: the names are collected before objects and rooms are
// read, and the id counters are set before the rooms.
GameFile ReadProject(const std::filesystem::path& dir) {
    const Project project(dir);
    json manifest;
    {
        std::ifstream in(dir / "game.json");
        if (!in) throw std::runtime_error("cannot read " + (dir / "game.json").string());
        try {
            manifest = json::parse(in);
        } catch (const json::parse_error& e) {
            throw std::runtime_error("game.json: not valid JSON: " + std::string(e.what()));
        }
    }
    // Tested apart from KnownKeys, whose error would name an empty place for the manifest itself.
    if (!manifest.is_object()) throw std::runtime_error("game.json: the manifest must be a JSON object");

    try {
        KnownKeys(manifest,
                  {"game_id", "guid", "debug", "settings", "constants", "triggers", "sounds", "sprites",
                   "backgrounds", "paths", "scripts", "fonts", "time_lines", "objects", "rooms", "room_order",
                   "first_instance_id", "first_tile_id", "extension_packages", "included_files", "game_information",
                   "library_init_code"},
                  "");
        GameFile game;
        game.game_id = Field<int32_t>(manifest, "game_id", 0, "");
        game.game_guid = ReadGuid(manifest);
        game.debug_mode = Field<bool>(manifest, "debug", false, "");
        game.settings = ReadSettingsRecord(project, manifest);

        // The names of each kind are collected before the resources are read, so a reference can
        // point forward, such as an object whose parent comes later. The order here must match the
        // members of References.
        References refs{NamesOf(manifest, "sprites"), NamesOf(manifest, "backgrounds"), NamesOf(manifest, "paths"),
                        NamesOf(manifest, "scripts"), NamesOf(manifest, "fonts"), NamesOf(manifest, "time_lines"),
                        NamesOf(manifest, "objects"), NamesOf(manifest, "rooms"), NamesOf(manifest, "triggers")};

        GameResources r;
        r.packages = ReadPackages(project, manifest);
        for (const json& t : List(manifest, "triggers")) {
            if (t.is_null()) {
                // An empty slot is kept, so that a trigger event's number, which is an index into
                // this list, still points at the right trigger.
                r.triggers.push_back(std::nullopt);
                continue;
            }
            KnownKeys(t, {"name", "condition", "condition_file", "moment", "constant_name"}, "triggers");
            r.triggers.push_back(TriggerRecord{800, Field<std::string>(t, "name", "", "triggers"),
                                               project.Code(t, "condition", "condition_file", "triggers"),
                                               Field<int32_t>(t, "moment", 0, "triggers"),
                                               Field<std::string>(t, "constant_name", "", "triggers")});
        }
        for (const json& c : List(manifest, "constants")) {
            KnownKeys(c, {"name", "value"}, "constants");
            // The value is text, so a number has to be written in quotes: "5" is accepted and a
            // bare 5 is reported as a wrong type.
            r.constants.push_back({Field<std::string>(c, "name", "", "constants"), Field<std::string>(c, "value", "0", "constants")});
        }
        r.sounds = ReadWrapped<SoundRecord>(manifest, "sounds", [&](const json& j, const std::string& w) { return ReadSound(project, j, w); });
        r.sprites = ReadWrapped<SpriteRecord>(manifest, "sprites", [&](const json& j, const std::string& w) { return ReadSprite(project, j, w); });
        r.backgrounds = ReadWrapped<BackgroundRecord>(manifest, "backgrounds", [&](const json& j, const std::string& w) {
            KnownKeys(j, {"name", "image"}, w);
            // A background without an image is allowed and gets an empty picture.
            return BackgroundRecord{710, j.contains("image") ? project.ReadImage(Field<std::string>(j, "image", "", w), At(w, "image")) : ImageRecord{}};
        });
        r.paths = ReadWrapped<PathRecord>(manifest, "paths", [&](const json& j, const std::string& w) { return ReadPath(j, w); });
        r.scripts = ReadWrapped<ScriptRecord>(manifest, "scripts", [&](const json& j, const std::string& w) {
            KnownKeys(j, {"name", "code", "file"}, w);
            return ScriptRecord{800, project.Code(j, "code", "file", w)};
        });
        r.fonts = ReadWrapped<FontRecord>(manifest, "fonts", [&](const json& j, const std::string& w) { return ReadFont(project, j, w); });
        r.time_lines = ReadWrapped<TimeLineRecord>(manifest, "time_lines", [&](const json& j, const std::string& w) {
            KnownKeys(j, {"name", "moments"}, w);
            TimeLineRecord line;
            const json moments = j.value("moments", json::array());
            for (size_t i = 0; i < moments.size(); ++i) {
                const std::string at = At(At(w, "moments"), i);
                KnownKeys(moments[i], {"step", "actions"}, at);
                line.moments.emplace_back(Field<int32_t>(moments[i], "step", 0, at), ReadActions(project, moments[i], at));
            }
            // Puts the moments in order of their step. The stable form keeps moments of the same
            // step in manifest order: steps 30, 0, 30 become 0, 30, 30, with the first 30 still
            // ahead of the second.
            std::stable_sort(line.moments.begin(), line.moments.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            return line;
        });
        r.objects = ReadWrapped<ObjectRecord>(manifest, "objects", [&](const json& j, const std::string& w) {
            return ReadObject(project, refs, j, w);
        });
        // One is taken off because ReadRoom adds one before it uses the counter, so the first
        // instance gets exactly first_instance_id. After the rooms are read, the field holds the
        // last id given out: 100003 for three instances with the default start.
        r.last_instance_id = Field<int32_t>(manifest, "first_instance_id", 100001, "") - 1;
        r.last_tile_id = Field<int32_t>(manifest, "first_tile_id", 10000001, "") - 1;
        r.rooms = ReadWrapped<RoomRecord>(manifest, "rooms", [&](const json& j, const std::string& w) {
            // The counters are passed by reference into the resources themselves, so each room
            // carries on from where the one before it stopped.
            return ReadRoom(project, refs, j, w, r.last_instance_id, r.last_tile_id);
        });
        if (r.rooms.slots.empty()) Fail("rooms", "a game needs at least one room");
        const json& order = List(manifest, "room_order");
        for (size_t i = 0; i < order.size(); ++i) {
            // Resolve looks up a key in an object, so the bare entry is wrapped in one. An entry
            // may thus be a name or an index, and an error reads like "room_order[0].room".
            r.room_order.push_back(refs.rooms.Resolve(json{{"room", order[i]}}, "room", At("room_order", i)));
        }
        // Without an order the rooms run in list order and empty slots are passed over: a room, a
        // null and a room give 0 and 2.
        if (r.room_order.empty()) {
            for (size_t i = 0; i < r.rooms.slots.size(); ++i) {
                if (r.rooms.slots[i]) r.room_order.push_back(int32_t(i));
            }
        }
        const json& included = List(manifest, "included_files");
        for (size_t i = 0; i < included.size(); ++i) {
            const std::string at = At("included_files", i);
            KnownKeys(included[i],
                      {"file", "name", "export", "folder", "overwrite", "free_after_export", "remove_at_end"}, at);
            IncludedFileRecord f;
            const std::string source = Field<std::string>(included[i], "file", "", at);
            f.data = project.ReadFile(source, At(at, "file"));
            f.size = int32_t(f.data.size());
            // The path is stored as written in the manifest, relative to the project, while the
            // name below defaults to its last part.
            f.source_path = source;
            f.file_name = Field<std::string>(included[i], "name", std::filesystem::path(source).filename().string(), at);
            f.export_kind = Field<int32_t>(included[i], "export", 2, at);
            f.folder = Field<std::string>(included[i], "folder", "", at);
            f.overwrite = Field<bool>(included[i], "overwrite", false, at);
            f.free_after_export = Field<bool>(included[i], "free_after_export", true, at);
            f.remove_at_end = Field<bool>(included[i], "remove_at_end", true, at);
            r.included_files.push_back(std::move(f));
        }
        r.information = ReadInformation(project, manifest);
        for (const json& piece : List(manifest, "library_init_code")) {
            if (!piece.is_string()) Fail("library_init_code", "each piece must be a string");
            r.library_init_code.push_back(piece.get<std::string>());
        }
        // Comes last because it works on the finished resources; ids, room order and included
        // files must be in place by now.
        game.sections = WriteSections(r);
        return game;
    } catch (const json::exception& e) {
        // Reached by conversions made outside Field, such as a word in a sprite's origin. These
        // carry the library's message without a place in the manifest, and are turned into the
        // same exception type as the other errors, so a caller has one type to catch.
        throw std::runtime_error("game.json: " + std::string(e.what()));
    }
}

}  // namespace quillon::pack
