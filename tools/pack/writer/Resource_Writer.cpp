/*
 * Encodes game resources into the byte layout of the game file's sections. WriteSections calls one
 * writer per section and joins the results. Most section writers put out a version and an entry
 * count and then the entries, and many compress each entry as a block of its own. The helpers
 * above them append one record's fields to a ByteWriter, in an order that is itself the format,
 * because the fields carry no names or tags. Values are written as given and not checked against
 * each other, so a caller has to fill related fields consistently.
 */
#include "writer/Resource_Writer.h"

namespace quillon::pack {

namespace {

// The pixel block is left out entirely for an image without area, so a reader has to make the same
// width and height test before it looks for one.
void Image(ByteWriter& out, const ImageRecord& image) {
    out.int32(image.version);
    out.int32(image.width);
    out.int32(image.height);
    // The product is taken in 64 bits because 65536 x 65536 is 4294967296, which does not fit in
    // 32 bits.
    if (int64_t(image.width) * image.height >= 1) out.block(image.pixels);
}

// No cell count is written, so bits must hold exactly width x height entries. A shorter or longer
// vector would shift everything that follows it.
void Mask(ByteWriter& out, const MaskRecord& mask) {
    out.int32(mask.version);
    out.int32(mask.width);
    out.int32(mask.height);
    // The stored order of the box is left, right, bottom, top.
    out.int32(mask.left);
    out.int32(mask.right);
    out.int32(mask.bottom);
    out.int32(mask.top);
    // Cells are reduced to true or false here, so 1 and 255 give the same output.
    for (uint8_t bit : mask.bits) out.boolean(bit != 0);
}

// The Record overloads share one name so that Wrapped can pick the right one from the slot's
// record type.
void Record(ByteWriter& out, const SpriteRecord& sprite) {
    out.int32(sprite.version);
    out.int32(sprite.origin_x);
    out.int32(sprite.origin_y);
    out.int32(int32_t(sprite.subimages.size()));
    for (const ImageRecord& image : sprite.subimages) Image(out, image);
    out.boolean(sprite.separate_masks);
    // Unlike the subimages, the masks have no count in front. A reader has to work it out from
    // separate_masks and the subimage count, so the vector must agree with both.
    for (const MaskRecord& mask : sprite.masks) Mask(out, mask);
}

void Record(ByteWriter& out, const BackgroundRecord& background) {
    out.int32(background.version);
    Image(out, background.image);
}

void Record(ByteWriter& out, const SoundRecord& sound) {
    out.int32(sound.version);
    out.int32(sound.kind);
    out.string(sound.extension);
    out.string(sound.file_name);
    // The flag tells a reader whether a block follows. It depends on the optional alone, so data
    // that is present but empty still writes true and a block.
    out.boolean(sound.data.has_value());
    if (sound.data) out.block(*sound.data);
    out.int32(sound.effects);
    out.real(sound.volume);
    out.real(sound.pan);
    out.boolean(sound.preload);
}

void Record(ByteWriter& out, const FontRecord& font) {
    out.int32(font.version);
    out.string(font.name);
    out.int32(font.size);
    out.boolean(font.bold);
    out.boolean(font.italic);
    out.int32(font.first);
    out.int32(font.last);
    // All 256 glyphs are written whatever first and last say, which is why no count is needed.
    for (const GlyphRecord& g : font.glyphs) {
        for (int32_t value : {g.x, g.y, g.w, g.h, g.shift, g.offset}) out.int32(value);
    }
    out.int32(font.sheet_width);
    out.int32(font.sheet_height);
    // The sheet block is written even when the sheet is empty, unlike the pixels in Image.
    out.block(font.sheet);
}

void Record(ByteWriter& out, const PathRecord& path) {
    out.int32(path.version);
    out.int32(path.kind);
    out.boolean(path.closed);
    out.int32(path.precision);
    out.int32(int32_t(path.points.size()));
    for (const PathPointRecord& p : path.points) {
        out.real(p.x);
        out.real(p.y);
        out.real(p.speed);
    }
}

void Record(ByteWriter& out, const ScriptRecord& script) {
    out.int32(script.version);
    out.string(script.source);
}

// argument_count is a field of its own and is not derived from the two lists, each of which is
// written with its own size. An action may therefore declare one argument and still carry longer
// lists.
void Action(ByteWriter& out, const ActionRecord& action) {
    out.int32(action.version);
    out.int32(action.library_id);
    out.int32(action.action_id);
    out.int32(action.kind);
    out.boolean(action.use_relative);
    out.boolean(action.question);
    out.boolean(action.use_applies_to);
    out.int32(action.execution);
    out.string(action.function_name);
    out.string(action.code);
    out.int32(action.argument_count);
    out.int32(int32_t(action.argument_kinds.size()));
    for (int32_t kind : action.argument_kinds) out.int32(kind);
    out.int32(action.applies_to);
    out.boolean(action.relative);
    out.int32(int32_t(action.argument_texts.size()));
    for (const std::string& text : action.argument_texts) out.string(text);
    out.boolean(action.is_not);
}

void Event(ByteWriter& out, const EventRecord& event) {
    out.int32(event.version);
    // Only the event is cut short. The caller carries on with its next entry, or with the end mark
    // in an object.
    if (event.version != 400) return;
    out.int32(int32_t(event.actions.size()));
    for (const ActionRecord& action : event.actions) Action(out, action);
}

void Record(ByteWriter& out, const ObjectRecord& object) {
    out.int32(object.version);
    out.int32(object.sprite);
    out.boolean(object.solid);
    out.boolean(object.visible);
    out.int32(object.depth);
    out.boolean(object.persistent);
    out.int32(object.parent);
    out.int32(object.mask);
    // This value fixes how many event lists follow: 11 gives twelve lists, for types 0 to 11, and
    // -1 gives none.
    out.int32(object.highest_type);
    // The whole event list is scanned once for each type, so events need not be sorted by type,
    // and those of one type keep their relative order. An event whose type is negative or above
    // highest_type is not written at all.
    for (int32_t type = 0; type <= object.highest_type; ++type) {
        for (const ObjectEventRecord& entry : object.events) {
            if (entry.type != type) continue;
            out.int32(entry.number);
            Event(out, entry.event);
        }
        // The mark is written for a type without events too. Because it sits where the next event
        // number would be, -1 cannot serve as an event number.
        out.int32(-1);
    }
}

void Record(ByteWriter& out, const TimeLineRecord& line) {
    out.int32(line.version);
    out.int32(int32_t(line.moments.size()));
    // Moments go out in the order of the vector. They are not sorted by step, and equal steps are
    // not merged.
    for (const auto& [step, event] : line.moments) {
        out.int32(step);
        Event(out, event);
    }
}

void Record(ByteWriter& out, const RoomRecord& room) {
    out.int32(room.version);
    out.string(room.caption);
    out.int32(room.width);
    out.int32(room.height);
    out.int32(room.speed);
    out.boolean(room.persistent);
    out.int32(room.background_colour);
    out.boolean(room.show_background_colour);
    out.string(room.creation_code);
    // The layer count comes from the vector, which holds 8 by default, so a room with another
    // number of layers can be written as well.
    out.int32(int32_t(room.layers.size()));
    for (const LayerRecord& l : room.layers) {
        out.boolean(l.visible);
        out.boolean(l.foreground);
        out.int32(l.background);
        out.int32(l.x);
        out.int32(l.y);
        out.boolean(l.tile_horizontally);
        out.boolean(l.tile_vertically);
        out.int32(l.hspeed);
        out.int32(l.vspeed);
        out.boolean(l.stretch);
    }
    out.boolean(room.views_enabled);
    out.int32(int32_t(room.views.size()));
    for (const ViewRecord& v : room.views) {
        out.boolean(v.visible);
        // The order inside the braces is the order in the file: the view rectangle, the port
        // rectangle, the borders, the speeds and last the object.
        for (int32_t value : {v.view_x, v.view_y, v.view_width, v.view_height, v.port_x, v.port_y,
                              v.port_width, v.port_height, v.horizontal_border, v.vertical_border,
                              v.horizontal_speed, v.vertical_speed, v.object}) {
            out.int32(value);
        }
    }
    out.int32(int32_t(room.instances.size()));
    for (const InstanceRecord& i : room.instances) {
        out.int32(i.x);
        out.int32(i.y);
        out.int32(i.object);
        out.int32(i.id);
        out.string(i.creation_code);
    }
    out.int32(int32_t(room.tiles.size()));
    for (const TileRecord& t : room.tiles) {
        for (int32_t value : {t.x, t.y, t.background, t.left, t.top, t.width, t.height, t.depth, t.id}) {
            out.int32(value);
        }
    }
}

// Every slot becomes a compressed block of its own. A new Record overload must be declared above
// this template: the call below finds those visible here, and argument-dependent lookup does not
// search the unnamed namespace they live in.
template <class R>
Bytes Wrapped(const WrappedSection<R>& section) {
    ByteWriter out;
    out.int32(section.version);
    out.int32(int32_t(section.slots.size()));
    for (const auto& slot : section.slots) {
        ByteWriter block;
        // An absent slot still gets a block, holding just this false flag, so later slots keep
        // their index. With slots A, absent, B the count is 3 and B stays at index 2.
        block.boolean(slot.has_value());
        if (slot) {
            block.string(slot->name);
            Record(block, slot->record);
        }
        out.compressed(block.bytes());
    }
    return out.take();
}

// The permutation of the extension data bytes: 10000 swaps of neighbours k, k + 1
// with k = (t (r + 3) + q) mod 254 + 1, where r and q are the remainder and quotient
// of the seed (unsigned) by 250. Entry 0 never moves.
std::array<uint8_t, 256> Permutation(int32_t seed) {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(i);
    // The cast makes a negative seed well defined: -1 becomes 4294967295, giving r = 45 and q =
    // 17179869. The default 12345 gives r = 95 and q = 49.
    const uint64_t r = uint32_t(seed) % 250u, q = uint32_t(seed) / 250u;
    for (uint64_t t = 1; t <= 10000; ++t) {
        // k runs from 1 to 254, so k + 1 stays inside the table. For seed 12345 the first swap has
        // k = (98 + 49) mod 254 + 1 = 148 and the second k = 246. Swaps can overlap, so their
        // order must be kept.
        const size_t k = size_t((t * (r + 3) + q) % 254) + 1;
        std::swap(table[k], table[k + 1]);
    }
    return table;
}

// Writes only the description of a file. Its contents follow later, in the data block that Package
// builds.
void ExtensionFile(ByteWriter& out, const ExtensionFileRecord& file) {
    out.int32(file.version);
    if (file.version != 700) return;
    out.string(file.file_name);
    out.int32(file.kind);
    out.string(file.init_function);
    out.string(file.final_function);
    out.int32(int32_t(file.functions.size()));
    for (const ExtensionFunctionRecord& f : file.functions) {
        out.int32(f.version);
        out.string(f.name);
        out.string(f.external_name);
        out.int32(f.call_convention);
        out.int32(f.id);
        out.int32(f.argument_count);
        // All 17 types are written without a count, even when argument_count is smaller.
        for (int32_t type : f.argument_types) out.int32(type);
        out.int32(f.result_type);
    }
    out.int32(int32_t(file.constants.size()));
    for (const ExtensionConstantRecord& c : file.constants) {
        out.int32(c.version);
        out.string(c.name);
        out.string(c.value);
    }
}

// Goes over the files twice: first their descriptions, then their contents, gathered in the same
// order into one encoded block at the end of the package.
void Package(ByteWriter& out, const ExtensionPackageRecord& package) {
    out.int32(package.version);
    out.string(package.name);
    out.string(package.folder_name);
    out.int32(int32_t(package.files.size()));
    for (const ExtensionFileRecord& file : package.files) ExtensionFile(out, file);
    ByteWriter plain;
    for (const ExtensionFileRecord& file : package.files) {
        // Each file is compressed separately. Kind 3 leaves no trace in the data, so a reader must
        // use the kinds from the descriptions to match data to files.
        if (file.kind != 3) plain.compressed(file.contents);
    }
    const std::array<uint8_t, 256> table = Permutation(package.seed);
    ByteWriter encoded;
    // The seed goes in front unencoded, since the permutation cannot be rebuilt without it. When
    // no file has data, the block holds the seed alone.
    encoded.int32(package.seed);
    const Bytes& bytes = plain.bytes();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        // The index runs over the joined data of all files, so only the very first byte of the
        // package's data bypasses the table, not the first byte of each file.
        encoded.raw(i == 0 ? &b : &table[b], 1);
    }
    out.block(encoded.bytes());
}

}  // namespace

// Packages are written straight into the section without a compressed block around each; only the
// file contents inside them are compressed.
Bytes WriteExtensionSection(int32_t version, const std::vector<ExtensionPackageRecord>& packages) {
    ByteWriter out;
    out.int32(version);
    out.int32(int32_t(packages.size()));
    for (const ExtensionPackageRecord& package : packages) Package(out, package);
    return out.take();
}

// Follows the slot scheme of Wrapped but cannot use it, because a trigger's version comes before
// its name, while Wrapped puts the name ahead of the whole record.
Bytes WriteTriggerSection(int32_t version, const std::vector<std::optional<TriggerRecord>>& triggers) {
    ByteWriter out;
    out.int32(version);
    out.int32(int32_t(triggers.size()));
    for (const auto& trigger : triggers) {
        ByteWriter block;
        block.boolean(trigger.has_value());
        if (trigger) {
            block.int32(trigger->version);
            block.string(trigger->name);
            block.string(trigger->condition);
            block.int32(trigger->moment);
            block.string(trigger->constant_name);
        }
        out.compressed(block.bytes());
    }
    return out.take();
}

// Constants are plain name and value pairs, with neither a presence flag nor compression.
Bytes WriteConstantSection(int32_t version, const std::vector<ConstantRecord>& constants) {
    ByteWriter out;
    out.int32(version);
    out.int32(int32_t(constants.size()));
    for (const ConstantRecord& c : constants) {
        out.string(c.name);
        out.string(c.value);
    }
    return out.take();
}

// These functions instantiate Wrapped for each record type, so the template itself can stay
// private to this source.
Bytes WriteSoundSection(const WrappedSection<SoundRecord>& section) { return Wrapped(section); }
Bytes WriteSpriteSection(const WrappedSection<SpriteRecord>& section) { return Wrapped(section); }
Bytes WriteBackgroundSection(const WrappedSection<BackgroundRecord>& section) { return Wrapped(section); }
Bytes WritePathSection(const WrappedSection<PathRecord>& section) { return Wrapped(section); }
Bytes WriteScriptSection(const WrappedSection<ScriptRecord>& section) { return Wrapped(section); }
Bytes WriteFontSection(const WrappedSection<FontRecord>& section) { return Wrapped(section); }
Bytes WriteTimeLineSection(const WrappedSection<TimeLineRecord>& section) { return Wrapped(section); }
Bytes WriteObjectSection(const WrappedSection<ObjectRecord>& section) { return Wrapped(section); }

Bytes WriteRoomSection(const WrappedSection<RoomRecord>& section, int32_t lastInstanceId, int32_t lastTileId) {
    ByteWriter out;
    out.raw(Wrapped(section));
    // The two ids follow the last room block uncompressed. They are not computed from the rooms,
    // so a caller that adds instances or tiles has to keep them up to date.
    out.int32(lastInstanceId);
    out.int32(lastTileId);
    return out.take();
}

Bytes WriteIncludedFileSection(int32_t version, const std::vector<IncludedFileRecord>& files) {
    ByteWriter out;
    out.int32(version);
    out.int32(int32_t(files.size()));
    for (const IncludedFileRecord& f : files) {
        ByteWriter block;
        block.int32(f.version);
        block.string(f.file_name);
        block.string(f.source_path);
        block.boolean(f.stored);
        block.int32(f.size);
        block.boolean(f.data_present);
        // Both flags have to be true for the data to appear. The size field is written either way
        // and is not taken from the data.
        if (f.stored && f.data_present) block.block(f.data);
        block.int32(f.export_kind);
        block.string(f.folder);
        block.boolean(f.overwrite);
        block.boolean(f.free_after_export);
        block.boolean(f.remove_at_end);
        out.compressed(block.bytes());
    }
    return out.take();
}

Bytes WriteGameInformation(const GameInformationRecord& info) {
    ByteWriter block;
    block.int32(info.background_colour);
    block.boolean(info.show_in_game_window);
    block.string(info.caption);
    block.int32(info.left);
    block.int32(info.top);
    block.int32(info.width);
    block.int32(info.height);
    block.boolean(info.show_border);
    block.boolean(info.sizeable);
    block.boolean(info.stay_on_top);
    block.boolean(info.pause_game);
    // The text goes out as a byte block and not as a string like the caption, hence the copy into
    // Bytes.
    block.block(Bytes(info.text.begin(), info.text.end()));
    ByteWriter out;
    // The version stays outside the compressed block, so it can be read before anything is
    // unpacked.
    out.int32(info.version);
    out.compressed(block.bytes());
    return out.take();
}

Bytes WriteLibraryInitCode(int32_t version, const std::vector<std::string>& pieces) {
    ByteWriter out;
    out.int32(version);
    out.int32(int32_t(pieces.size()));
    for (const std::string& piece : pieces) out.string(piece);
    return out.take();
}

// Rooms are listed in the given order, and the numbers are not checked against the room slots.
Bytes WriteRoomOrder(int32_t version, const std::vector<int32_t>& rooms) {
    ByteWriter out;
    out.int32(version);
    out.int32(int32_t(rooms.size()));
    for (int32_t room : rooms) out.int32(room);
    return out.take();
}

// The source text travels as the action's single argument, not in the code field, which stays
// empty. The count and both lists must agree on that one argument.
ActionRecord CodeActionRecord(const std::string& code) {
    ActionRecord action;
    action.kind = 7;
    action.execution = 2;
    action.argument_count = 1;
    action.argument_kinds = {1};
    action.argument_texts = {code};
    return action;
}

// The event keeps its default version 400, without which Event would drop the action. The type
// must also lie within the object's highest_type for the event to be written.
ObjectEventRecord CodeEventRecord(int32_t type, int32_t number, const std::string& code) {
    ObjectEventRecord event;
    event.type = type;
    event.number = number;
    event.event.actions = {CodeActionRecord(code)};
    return event;
}

// The order entry 0 is the index of the one room slot, so a test that adds rooms should extend
// both lists.
GameResources EmptyGame() {
    GameResources game;
    game.rooms.slots.push_back(Named<RoomRecord>{"room0", RoomRecord{}});
    game.room_order = {0};
    return game;
}

// Nothing is written between sections to mark where one ends, so a reader can find each only by
// reading the one before. Changing the order of these calls changes the format.
Bytes WriteSections(const GameResources& game) {
    ByteWriter out;
    out.raw(WriteExtensionSection(game.extension_version, game.packages));
    out.raw(WriteTriggerSection(game.trigger_version, game.triggers));
    out.raw(WriteConstantSection(game.constant_version, game.constants));
    out.raw(WriteSoundSection(game.sounds));
    out.raw(WriteSpriteSection(game.sprites));
    out.raw(WriteBackgroundSection(game.backgrounds));
    out.raw(WritePathSection(game.paths));
    out.raw(WriteScriptSection(game.scripts));
    out.raw(WriteFontSection(game.fonts));
    out.raw(WriteTimeLineSection(game.time_lines));
    out.raw(WriteObjectSection(game.objects));
    out.raw(WriteRoomSection(game.rooms, game.last_instance_id, game.last_tile_id));
    out.raw(WriteIncludedFileSection(game.included_file_version, game.included_files));
    out.raw(WriteGameInformation(game.information));
    out.raw(WriteLibraryInitCode(game.library_init_version, game.library_init_code));
    out.raw(WriteRoomOrder(game.room_order_version, game.room_order));
    return out.take();
}

// Differs from the sprite record in a game file: in place of finished mask bits it holds the mask
// settings, that is shape, tolerance and box.
Bytes WriteStoredSprite(const StoredSpriteRecord& sprite) {
    ByteWriter body;
    body.int32(sprite.version);
    body.int32(sprite.origin_x);
    body.int32(sprite.origin_y);
    body.int32(int32_t(sprite.subimages.size()));
    for (const ImageRecord& image : sprite.subimages) Image(body, image);
    body.int32(sprite.mask_shape);
    body.int32(sprite.tolerance);
    body.boolean(sprite.separate_masks);
    for (int32_t value : {sprite.box_kind, sprite.left, sprite.right, sprite.bottom, sprite.top}) body.int32(value);
    ByteWriter out;
    // The number stands uncompressed ahead of the body, and WriteStoredBackground begins with the
    // same one.
    out.int32(1234321);
    out.compressed(body.bytes());
    return out.take();
}

Bytes WriteStoredBackground(const ImageRecord& image, int32_t version) {
    ByteWriter body;
    body.int32(version);
    // A false flag and six zero integers always stand between the version and the image; the
    // caller cannot set them.
    body.boolean(false);
    for (int i = 0; i < 6; ++i) body.int32(0);
    Image(body, image);
    ByteWriter out;
    out.int32(1234321);
    out.compressed(body.bytes());
    return out.take();
}

}  // namespace quillon::pack
