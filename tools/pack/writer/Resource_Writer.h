// Encodes every resource record and section of the game file, from the record formats
// alone, into the `sections` bytes of GameFile. Shares nothing with the runner's
// readers, so that a misreading on either side shows as a failing round trip.
//
// Every record keeps its version number as a field, so that tests can write a bad one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "writer/Byte_Writer.h"

namespace quillon::pack {

// An image: width x height pixels, 4 bytes each in the order blue, green, red, alpha,
// rows from the top.
struct ImageRecord {
    int32_t version = 800;
    int32_t width = 0, height = 0;
    Bytes pixels;
};

// A collision mask; bits holds width x height cells row by row from the top (non-zero
// is solid).
struct MaskRecord {
    int32_t version = 800;
    int32_t width = 0, height = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::vector<uint8_t> bits;
};

struct SpriteRecord {
    int32_t version = 800;
    int32_t origin_x = 0, origin_y = 0;
    std::vector<ImageRecord> subimages;
    bool separate_masks = false;
    // One per subimage when separate, one otherwise; none without subimages.
    std::vector<MaskRecord> masks;
};

struct BackgroundRecord {
    int32_t version = 710;
    ImageRecord image;
};

struct SoundRecord {
    int32_t version = 800;
    int32_t kind = 0;
    std::string extension, file_name;
    std::optional<Bytes> data;
    int32_t effects = 0;
    double volume = 1, pan = 0;
    bool preload = true;
};

struct GlyphRecord {
    int32_t x = 0, y = 0, w = 0, h = 0, shift = 0, offset = 0;
};

struct FontRecord {
    int32_t version = 800;
    std::string name;
    int32_t size = 12;
    bool bold = false, italic = false;
    int32_t first = 32, last = 127;
    std::array<GlyphRecord, 256> glyphs{};
    int32_t sheet_width = 0, sheet_height = 0;
    Bytes sheet;  // sheet_width x sheet_height coverage bytes
};

struct PathPointRecord {
    double x = 0, y = 0, speed = 100;
};

struct PathRecord {
    int32_t version = 530;
    int32_t kind = 0;
    bool closed = true;
    int32_t precision = 4;
    std::vector<PathPointRecord> points;
};

struct ScriptRecord {
    int32_t version = 800;
    std::string source;
};

struct ActionRecord {
    int32_t version = 440;
    int32_t library_id = 1, action_id = 0, kind = 0;
    bool use_relative = false, question = false, use_applies_to = false;
    int32_t execution = 0;
    std::string function_name, code;
    int32_t argument_count = 0;
    std::vector<int32_t> argument_kinds;
    int32_t applies_to = -1;
    bool relative = false;
    std::vector<std::string> argument_texts;
    bool is_not = false;
};

// An event of a version the format does not know is written as that version alone.
struct EventRecord {
    int32_t version = 400;
    std::vector<ActionRecord> actions;
};

struct ObjectEventRecord {
    int32_t type = 0, number = 0;
    EventRecord event;
};

struct ObjectRecord {
    int32_t version = 430;
    int32_t sprite = -1;
    bool solid = false, visible = true;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1, mask = -1;
    int32_t highest_type = 11;
    // Written per type in the order given, each type's list ended by -1.
    std::vector<ObjectEventRecord> events;
};

struct TimeLineRecord {
    int32_t version = 500;
    std::vector<std::pair<int32_t, EventRecord>> moments;  // step, actions
};

struct LayerRecord {
    bool visible = false, foreground = false;
    int32_t background = -1, x = 0, y = 0;
    bool tile_horizontally = true, tile_vertically = true;
    int32_t hspeed = 0, vspeed = 0;
    bool stretch = false;
};

struct ViewRecord {
    bool visible = false;
    int32_t view_x = 0, view_y = 0, view_width = 640, view_height = 480;
    int32_t port_x = 0, port_y = 0, port_width = 640, port_height = 480;
    int32_t horizontal_border = 32, vertical_border = 32;
    int32_t horizontal_speed = -1, vertical_speed = -1, object = -1;
};

struct InstanceRecord {
    int32_t x = 0, y = 0, object = 0, id = 0;
    std::string creation_code;
};

struct TileRecord {
    int32_t x = 0, y = 0, background = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0, id = 0;
};

struct RoomRecord {
    int32_t version = 541;
    std::string caption;
    int32_t width = 640, height = 480, speed = 30;
    bool persistent = false;
    int32_t background_colour = 12632256;
    bool show_background_colour = true;
    std::string creation_code;
    std::vector<LayerRecord> layers = std::vector<LayerRecord>(8);
    bool views_enabled = false;
    std::vector<ViewRecord> views = std::vector<ViewRecord>(8);
    std::vector<InstanceRecord> instances;
    std::vector<TileRecord> tiles;
};

struct TriggerRecord {
    int32_t version = 800;
    std::string name, condition;
    int32_t moment = 0;
    std::string constant_name;
};

struct ConstantRecord {
    std::string name, value;
};

struct ExtensionFunctionRecord {
    int32_t version = 700;
    std::string name, external_name;
    int32_t call_convention = 0, id = 0, argument_count = 0;
    std::array<int32_t, 17> argument_types{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t result_type = 2;
};

struct ExtensionConstantRecord {
    int32_t version = 700;
    std::string name, value;
};

// A file of a version the format does not know is written as that version alone.
struct ExtensionFileRecord {
    int32_t version = 700;
    std::string file_name;
    int32_t kind = 4;  // 1 library, 2 script code, 3 no data, 4 other
    std::string init_function, final_function;
    std::vector<ExtensionFunctionRecord> functions;
    std::vector<ExtensionConstantRecord> constants;
    Bytes contents;  // the file's bytes, stored for every kind but 3
};

struct ExtensionPackageRecord {
    int32_t version = 700;
    std::string name, folder_name;
    std::vector<ExtensionFileRecord> files;
    int32_t seed = 12345;  // chooses the byte permutation of the file data
};

struct IncludedFileRecord {
    int32_t version = 800;
    std::string file_name, source_path;
    bool stored = true;
    int32_t size = 0;
    bool data_present = true;
    Bytes data;  // written when stored and data_present
    int32_t export_kind = 2;
    std::string folder;
    bool overwrite = false, free_after_export = true, remove_at_end = true;
};

struct GameInformationRecord {
    int32_t version = 800;
    int32_t background_colour = 14811135;
    bool show_in_game_window = false;
    std::string caption = "Game Information";
    int32_t left = -1, top = -1, width = 600, height = 400;
    bool show_border = true, sizeable = true, stay_on_top = false, pause_game = true;
    std::string text;  // rich text
};

// A named slot of a wrapped section; an absent slot is std::nullopt.
template <class R>
struct Named {
    std::string name;
    R record;
};

template <class R>
struct WrappedSection {
    int32_t version = 800;
    std::vector<std::optional<Named<R>>> slots;
};

struct GameResources {
    int32_t extension_version = 700;
    std::vector<ExtensionPackageRecord> packages;
    int32_t trigger_version = 800;
    std::vector<std::optional<TriggerRecord>> triggers;
    int32_t constant_version = 800;
    std::vector<ConstantRecord> constants;
    WrappedSection<SoundRecord> sounds;
    WrappedSection<SpriteRecord> sprites;
    WrappedSection<BackgroundRecord> backgrounds;
    WrappedSection<PathRecord> paths;
    WrappedSection<ScriptRecord> scripts;
    WrappedSection<FontRecord> fonts;
    WrappedSection<TimeLineRecord> time_lines;
    WrappedSection<ObjectRecord> objects;
    WrappedSection<RoomRecord> rooms;
    int32_t last_instance_id = 100000;
    int32_t last_tile_id = 10000000;
    int32_t included_file_version = 800;
    std::vector<IncludedFileRecord> included_files;
    GameInformationRecord information;
    int32_t library_init_version = 500;
    std::vector<std::string> library_init_code;
    int32_t room_order_version = 700;
    std::vector<int32_t> room_order;
};

// A code action (the library's action that runs a piece of code) and an object event
// holding one.
ActionRecord CodeActionRecord(const std::string& code);
ObjectEventRecord CodeEventRecord(int32_t type, int32_t number, const std::string& code);

// A game with one empty room ("room0") and nothing else.
GameResources EmptyGame();

// Every section in file order.
Bytes WriteSections(const GameResources& game);

// Single sections, for tests that read one section at a time.
Bytes WriteExtensionSection(int32_t version, const std::vector<ExtensionPackageRecord>& packages);
Bytes WriteTriggerSection(int32_t version, const std::vector<std::optional<TriggerRecord>>& triggers);
Bytes WriteConstantSection(int32_t version, const std::vector<ConstantRecord>& constants);
Bytes WriteSoundSection(const WrappedSection<SoundRecord>& section);
Bytes WriteSpriteSection(const WrappedSection<SpriteRecord>& section);
Bytes WriteBackgroundSection(const WrappedSection<BackgroundRecord>& section);
Bytes WritePathSection(const WrappedSection<PathRecord>& section);
Bytes WriteScriptSection(const WrappedSection<ScriptRecord>& section);
Bytes WriteFontSection(const WrappedSection<FontRecord>& section);
Bytes WriteTimeLineSection(const WrappedSection<TimeLineRecord>& section);
Bytes WriteObjectSection(const WrappedSection<ObjectRecord>& section);
Bytes WriteRoomSection(const WrappedSection<RoomRecord>& section, int32_t lastInstanceId, int32_t lastTileId);
Bytes WriteIncludedFileSection(int32_t version, const std::vector<IncludedFileRecord>& files);
Bytes WriteGameInformation(const GameInformationRecord& information);
Bytes WriteLibraryInitCode(int32_t version, const std::vector<std::string>& pieces);
Bytes WriteRoomOrder(int32_t version, const std::vector<int32_t>& rooms);

// A stored sprite file (".qlspr") and a stored background file (".qlbck").
struct StoredSpriteRecord {
    int32_t version = 800;
    int32_t origin_x = 0, origin_y = 0;
    std::vector<ImageRecord> subimages;
    int32_t mask_shape = 0, tolerance = 0;
    bool separate_masks = false;
    int32_t box_kind = 0, left = 0, right = 0, bottom = 0, top = 0;
};
Bytes WriteStoredSprite(const StoredSpriteRecord& sprite);
Bytes WriteStoredBackground(const ImageRecord& image, int32_t version = 710);

}  // namespace quillon::pack
