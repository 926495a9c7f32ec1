/*
 * Keeps the live rooms of a running game and moves the game between them, with saving and loading
 * built on the same state. Script calls and assignments to room request a change, which is carried
 * out later: GotoRoom ends the old room, collecting copies of its persistent instances, and starts
 * the new one, which takes those copies in. A live room stays in its slot after it is left if it
 * is persistent; otherwise it is dropped and built again from its resource at the next visit. All
 * of this shares one static RoomRun, whose current index must stay in step with the instance lists
 * the rest of the runtime works on. Saving writes every live room and the globals in a fixed field
 * order, and loading reads that order back before it replaces the running rooms.
 */
#include "runtime/Room_Main.h"

#include <filesystem>
#include <unordered_map>

#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Code_Variable.h"
#include "code/Variable_BuiltIn.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"
#include "debug/Code_Error.h"
#include "resources/Object_Class.h"
#include "resources/Resource_List.h"
#include "resources/Room_Main.h"
#include "resources/Script_Main.h"
#include "runner/Option_Main.h"
#include "runtime/Event_Main.h"
#include "runtime/IO_Main.h"
#include "runtime/Room_Draw.h"
#include "runtime/Run_Main.h"
#include "support/Store_Reset.h"
#include "support/Support_Stream.h"

namespace quillon {

namespace {
// Written at the head of a saved game and again at the head of each saved room. Loading asks for
// exactly this number and converts nothing, so a change to the saved layout needs a new value
// here.
constexpr int32_t kSaveVersion = 540;
// Must agree with the kinds DrawTransitionFrame can draw, 1 to 21.
constexpr int32_t kBuiltinTransitions = 21;
// Exclusive bound for user-defined kinds: transition_define takes 1 to 999999 and ignores anything
// else.
constexpr int32_t kMaxTransitionKind = 1000000;

// The state shared by all functions here. A room's number is its index in slots, and an empty
// pointer there means the room has no live state and will be built from its resource when entered.
struct RoomRun {
    std::vector<std::unique_ptr<CRoomState>> slots;
    // -1 until a first room starts. After a non-persistent room ends it still holds that room's
    // number although the slot is empty, so test CurrentRoom() rather than this index.
    int32_t current = -1;
    // Copies of the persistent instances taken out of the room being left.
    std::vector<std::unique_ptr<CInstance>> carried;
    // The kind used for the last room start that was drawn, or 0 when that start had no existing
    // transition.
    int32_t last_transition = 0;
    // User-defined transition kinds: kind -> function id (script or extension).
    std::unordered_map<int32_t, int> transitions;
    // The file named by game_load, kept until the pending load is performed.
    std::string load_file;
};

void StartRoom(int32_t room, bool gameStart);
void EndRoom(bool gameEnd);
bool TransitionExists(int32_t kind);

RoomRun& Run() {
    static RoomRun run;
    return run;
}

// Gives null both for an index outside the slots, -1 included, and for a room without live state,
// so callers need one test only.
CRoomState* SlotAt(int32_t room) {
    const auto& slots = Run().slots;
    return room >= 0 && static_cast<size_t>(room) < slots.size() ? slots[static_cast<size_t>(room)].get() : nullptr;
}

// Sets the index and the current instance lists together. Call it again whenever the current slot
// is filled or emptied; otherwise the runtime would keep a pointer to lists that no longer exist.
void MakeCurrent(int32_t room) {
    Run().current = room;
    CRoomState* state = SlotAt(room);
    SetCurrentInstances(state ? &state->lists : nullptr);
}

std::string RoomName(int32_t room) { return Rooms().GetName(room); }

// A temporary instance (id 0, object 0, at 0, 0) for code that belongs to no instance.
std::unique_ptr<CInstance> TemporaryInstance() {
    auto instance = std::make_unique<CInstance>();
    instance->Create(0, 0, 0, 0);
    return instance;
}

// The frame drawer of a user-defined transition kind: its function with the two
// images, the screen size and the fraction.
TransitionFrame DrawUserTransition(int32_t kind) {
    // The kind is captured and its function looked up again for each frame, so a definition
    // changed or removed while the transition plays takes effect at the next frame.
    return [kind](int32_t a, int32_t b, int32_t w, int32_t h, double f) {
        const auto found = Run().transitions.find(kind);
        if (found == Run().transitions.end()) {
            ShowError("Transition Function does not exist.", false);
            return;
        }
        // Copied out of the map because the function about to run may itself call
        // transition_define and erase this entry.
        const int id = found->second;
        RValue args[kMaxArguments] = {double(a), double(b), double(w), double(h), f};
        RValue result;
        std::unique_ptr<CInstance> temporary = TemporaryInstance();
        bool ok = true;
        std::string name;
        // Extension ids lie above script ids, and transition_define stores nothing below
        // kScriptIdBase, so whatever is not an extension function here must be a script.
        if (id >= kExtensionIdBase) {
            const RExtensionFunction* function = ExtensionFunctionAt(id - kExtensionIdBase);
            if (!function) return;
            name = function->name;
            ok = function->handler(temporary.get(), temporary.get(), 5, args, result);
        } else {
            const RScript* script = ScriptAt(id - kScriptIdBase);
            if (!script) return;
            name = script->name;
            ok = CallScript(id - kScriptIdBase, temporary.get(), temporary.get(), result, args, 5);
        }
        if (!ok) {
            const std::string message = "ERROR in transition function " + name + "\r" + Errors().text;
            ClearErrorFlag();
            ShowError(message, false);
        }
    };
}

// Compiles and runs a creation code; errors are reported under the given subject
// ("creation code for instance ..." or "creation code of room ...").
void RunCreationCode(const std::string& text, CInstance* self, const std::string& subject) {
    // Compiles the text afresh on each call and runs it with self as both instances. A failure is
    // reported and then dropped, so the start of the room goes on with the next instance or event.
    CCode code(text, false);
    if (!Compile(code)) {
        const std::string message = "COMPILATION ERROR in " + subject + "\r" + Errors().text;
        ClearErrorFlag();
        ShowError(message, true);
        return;
    }
    RValue result;
    if (!ExecuteCodeValue(self, self, code, result)) {
        const std::string message = "EXECUTION ERROR in " + subject + "\r" + Errors().text;
        ClearErrorFlag();
        ShowError(message, true);
    }
}

// A new live room made from room resource r, with its placed instances.
std::unique_ptr<CRoomState> NewRoomState(int32_t room) {
    // The settings are a copy, so changes made in play to caption, speed or persistence stay with
    // this live room and are gone once its slot is dropped. Without a resource the settings keep
    // their defaults. No code runs here: creation codes are only stored on the instances, for
    // StartRoom to run once the room is current.
    auto state = std::make_unique<CRoomState>();
    if (const CRoom* resource = Rooms().Get(room)) state->settings = *resource;
    for (const RRoomInstance& placed : state->settings.instances) {
        CInstance* instance = state->lists.AddInstanceWithId(placed.id, placed.object_index, placed.x, placed.y);
        instance->creation_code = placed.creation_code;
    }
    // From here on the placed instances live in the lists alone. CRoomState::Save relies on this,
    // as it writes the lists and not this array.
    state->settings.instances.clear();
    return state;
}

// Each piece gets its own temporary instance, and a piece that does not compile is reported
// without stopping those after it.
void RunLibraryInitCode() {
    for (const std::string& piece : LibraryInitCode()) {
        if (piece.empty()) continue;
        CCode code(piece, false);
        if (!Compile(code)) {
            const std::string message = "COMPILATION ERROR in library initialization code\r" + Errors().text;
            ClearErrorFlag();
            ShowError(message, true);
            continue;
        }
        std::unique_ptr<CInstance> temporary = TemporaryInstance();
        RValue result;
        ExecuteCodeReport(temporary.get(), temporary.get(), code, result);
    }
}

void FreeRoomStates() {
    // The lists belong to the room states, so the runtime must let go of them before the slots are
    // destroyed.
    SetCurrentInstances(nullptr);
    Run().slots.clear();
    Run().current = -1;
}

// ---------------------------------------------------------------------------------
// Saved games

void WriteTile(CStream& s, const RTile& t) {
    s.WriteDouble(t.x);
    s.WriteDouble(t.y);
    for (int32_t v : {t.background_index, t.left, t.top, t.width, t.height}) s.WriteInteger(v);
    s.WriteDouble(t.depth);
    s.WriteInteger(t.id);
    s.WriteDouble(t.xscale);
    s.WriteDouble(t.yscale);
    s.WriteInteger(t.blend_colour);
    s.WriteDouble(t.alpha);
    s.WriteBoolean(t.visible);
}

RTile ReadTile(CStream& s) {
    RTile t;
    t.x = s.ReadDouble();
    t.y = s.ReadDouble();
    // The list of pointers fills the five integers in the order WriteTile wrote them: background,
    // left, top, width, height.
    for (int32_t* v : {&t.background_index, &t.left, &t.top, &t.width, &t.height}) *v = s.ReadInteger();
    t.depth = s.ReadDouble();
    t.id = s.ReadInteger();
    t.xscale = s.ReadDouble();
    t.yscale = s.ReadDouble();
    t.blend_colour = s.ReadInteger();
    t.alpha = s.ReadDouble();
    t.visible = s.ReadBoolean();
    return t;
}

void WriteInstances(CStream& s, const std::vector<CInstance*>& instances) {
    s.WriteInteger(static_cast<int32_t>(instances.size()));
    for (const CInstance* instance : instances) instance->Save(s);
}

void ReadInstances(CStream& s, std::vector<CInstance*>& into) {
    int32_t count = 0;
    // Every record takes well over 100 bytes; a count the data cannot hold is damage.
    if (!ReadCount(s, 100, count)) throw StreamError("negative instance count");
    for (int32_t i = 0; i < count; ++i) {
        // The instance is held by the unique_ptr until Load has succeeded, so an exception in the
        // middle of a record frees it; after that the pointer passes to the list.
        auto instance = std::make_unique<CInstance>();
        instance->Load(s);
        into.push_back(instance.release());
    }
}

// For counts that are fixed by the program, such as the layers and views of a room. Another number
// would shift every later read, so it ends the load at once.
int32_t ReadExactly(CStream& s, int32_t expected) {
    const int32_t value = s.ReadInteger();
    if (value != expected) throw StreamError("unexpected count in saved room");
    return value;
}

// What a saved game holds besides the globals, read completely before anything of the
// running game changes.
struct RSavedGame {
    int32_t room = 0, transition_kind = 0, score = 0, lives = 0, cursor_sprite = -1, step_count = 0;
    double health = 0;
    bool automatic_draw = true;
    std::vector<std::unique_ptr<CRoomState>> slots;
    int32_t last_instance_id = 0, last_tile_id = 0;
};

// Reads what SaveGame writes after the version and the game id, in the same order. Throws on
// damaged data; everything but the globals goes into game, so the caller can simply discard it.
void ReadSavedGame(CStream& s, RSavedGame& game) {
    game.room = s.ReadInteger();
    game.transition_kind = s.ReadInteger();
    game.score = s.ReadInteger();
    game.lives = s.ReadInteger();
    game.health = s.ReadDouble();
    game.cursor_sprite = s.ReadInteger();
    game.step_count = s.ReadInteger();
    game.automatic_draw = s.ReadBoolean();
    // This overwrites the running game's globals straight away, which is why LoadGame takes a copy
    // of them before calling.
    ReadGlobalsFromStream(s);
    int32_t slots = 0;
    if (!ReadCount(s, 4, slots)) throw StreamError("negative room count");
    for (int32_t i = 0; i < slots; ++i) {
        std::unique_ptr<CRoomState> state;
        // One flag per slot keeps the positions right: for the flags false, true the second record
        // becomes slot 1, that is room 1, and slot 0 stays empty.
        if (s.ReadBoolean()) {
            state = std::make_unique<CRoomState>();
            state->Load(s);
        }
        game.slots.push_back(std::move(state));
    }
    game.last_instance_id = s.ReadInteger();
    game.last_tile_id = s.ReadInteger();
    // The game goes on in the saved room, so a file without that room is damaged.
    const bool roomSaved = game.room >= 0 && static_cast<size_t>(game.room) < game.slots.size() &&
                           game.slots[static_cast<size_t>(game.room)];
    if (!roomSaved) throw StreamError("the saved room is missing");
}

// ---------------------------------------------------------------------------------
// Script functions

void GotoOrEnd(int32_t room, const std::string& message) {
    if (Rooms().Exists(room)) {
        RequestChange(room);
        return;
    }
    ReportRuntimeError(message, false);
    RequestChange(kChangeEndAfterError);
}

void room_goto(CInstance*, CInstance*, int, RValue* args, RValue&) {
    const int32_t room = RoundInt(args[0].real());
    GotoOrEnd(room, "Unexisting room number: " + std::to_string(room));
}

// No test for the first room is made here: it rests on RoomOrderPrevious giving a number that is
// no existing room, which GotoOrEnd turns into the error.
void room_goto_previous(CInstance*, CInstance*, int, RValue*, RValue&) {
    GotoOrEnd(RoomOrderPrevious(CurrentRoomIndex()), "Moving to previous room before the first room.");
}

void room_goto_next(CInstance*, CInstance*, int, RValue*, RValue&) {
    GotoOrEnd(RoomOrderNext(CurrentRoomIndex()), "Moving to next room after the last room.");
}

// Unlike room_goto_previous this only answers a question: an unknown room gives -1 without an
// error.
void room_previous(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const int32_t room = RoundInt(args[0].real());
    result = Rooms().Exists(room) ? RoomOrderPrevious(room) : -1.0;
}

void room_next(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const int32_t room = RoundInt(args[0].real());
    result = Rooms().Exists(room) ? RoomOrderNext(room) : -1.0;
}

// Requests the current room like any other. When such a change passes through EndRoom and
// StartRoom, a non-persistent room is built anew, while a persistent one keeps its slot and its
// instances get no second create event.
void room_restart(CInstance*, CInstance*, int, RValue*, RValue&) { RequestChange(CurrentRoomIndex()); }

void game_end(CInstance*, CInstance*, int, RValue*, RValue&) { RequestChange(kChangeEndGame); }

void game_restart(CInstance*, CInstance*, int, RValue*, RValue&) { RequestChange(kChangeRestart); }

void game_save(CInstance*, CInstance*, int, RValue* args, RValue&) { SaveGame(args[0].textCopy()); }

void game_load(CInstance*, CInstance*, int, RValue* args, RValue&) {
    // Loading at once would free the instances whose code is running now, so only the name is
    // kept. With two calls before the load is performed, the later name wins.
    Run().load_file = args[0].textCopy();
    RequestChange(kChangeLoad);
}

// Defines, replaces or removes a kind. A name that is unknown, or that belongs to a built-in
// function, removes the earlier definition of that kind.
void transition_define(CInstance*, CInstance*, int, RValue* args, RValue&) {
    const int32_t kind = RoundInt(args[0].real());
    if (kind < 1 || kind >= kMaxTransitionKind) return;
    int id = 0;
    // Only scripts and extension functions can draw a transition.
    if (FindFunction(args[1].textCopy(), id) && id >= kScriptIdBase) Run().transitions[kind] = id;
    else Run().transitions.erase(kind);
}

void transition_exists(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = TransitionExists(RoundInt(args[0].real())) ? 1.0 : 0.0;
}

const FunctionDef kRoomFunctions[] = {
    {"room_goto", room_goto, 1},
    {"room_goto_previous", room_goto_previous, 0},
    {"room_goto_next", room_goto_next, 0},
    {"room_previous", room_previous, 1},
    {"room_next", room_next, 1},
    {"room_restart", room_restart, 0},
    {"game_end", game_end, 0},
    {"game_restart", game_restart, 0},
    {"game_save", game_save, 1},
    {"game_load", game_load, 1},
    {"transition_define", transition_define, 2},
    {"transition_exists", transition_exists, 1},
};
}  // namespace

// ---------------------------------------------------------------------------------
// Room states

void CRoomState::Save(CStream& s) const {
    const CRoom& r = settings;
    s.WriteInteger(kSaveVersion);
    s.WriteString(r.caption);
    s.WriteInteger(r.width);
    s.WriteInteger(r.height);
    s.WriteInteger(r.speed);
    s.WriteBoolean(r.persistent);
    s.WriteInteger(r.background_colour);
    s.WriteBoolean(r.show_background_colour);
    s.WriteString(r.creation_code);
    s.WriteInteger(kRoomLayerCount);
    for (const CBack& b : r.backgrounds) {
        s.WriteBoolean(b.visible);
        s.WriteBoolean(b.foreground);
        s.WriteInteger(b.background_index);
        s.WriteDouble(b.x);
        s.WriteDouble(b.y);
        s.WriteBoolean(b.tile_horizontally);
        s.WriteBoolean(b.tile_vertically);
        for (double v : {b.xscale, b.yscale, b.hspeed, b.vspeed}) s.WriteDouble(v);
        s.WriteInteger(b.blend_colour);
        s.WriteDouble(b.alpha);
    }
    s.WriteBoolean(r.views_enabled);
    s.WriteInteger(kRoomViewCount);
    for (const CView& v : r.views) {
        s.WriteBoolean(v.visible);
        for (int32_t n : {v.view_x, v.view_y, v.view_width, v.view_height, v.port_x, v.port_y, v.port_width,
                          v.port_height}) {
            s.WriteInteger(n);
        }
        s.WriteDouble(v.angle);
        for (int32_t n : {v.horizontal_border, v.vertical_border, v.horizontal_speed, v.vertical_speed,
                          v.followed_object}) {
            s.WriteInteger(n);
        }
    }
    // Deactivated instances are saved as a second list, so that they come back deactivated.
    WriteInstances(s, lists.instances);
    WriteInstances(s, lists.deactivated);
    s.WriteInteger(static_cast<int32_t>(r.tiles.size()));
    for (const RTile& tile : r.tiles) WriteTile(s, tile);
}

// Meant for a fresh state, as the instance lists are added to and not emptied first. Any mismatch
// throws, and LoadGame then discards all that was read.
void CRoomState::Load(CStream& s) {
    CRoom& r = settings;
    if (s.ReadInteger() != kSaveVersion) throw StreamError("saved room of another version");
    r.caption = s.ReadString();
    r.width = s.ReadInteger();
    r.height = s.ReadInteger();
    r.speed = s.ReadInteger();
    r.persistent = s.ReadBoolean();
    r.background_colour = s.ReadInteger();
    r.show_background_colour = s.ReadBoolean();
    r.creation_code = s.ReadString();
    ReadExactly(s, kRoomLayerCount);
    for (CBack& b : r.backgrounds) {
        b.visible = s.ReadBoolean();
        b.foreground = s.ReadBoolean();
        b.background_index = s.ReadInteger();
        b.x = s.ReadDouble();
        b.y = s.ReadDouble();
        b.tile_horizontally = s.ReadBoolean();
        b.tile_vertically = s.ReadBoolean();
        for (double* v : {&b.xscale, &b.yscale, &b.hspeed, &b.vspeed}) *v = s.ReadDouble();
        b.blend_colour = s.ReadInteger();
        b.alpha = s.ReadDouble();
    }
    r.views_enabled = s.ReadBoolean();
    ReadExactly(s, kRoomViewCount);
    for (CView& v : r.views) {
        v.visible = s.ReadBoolean();
        for (int32_t* n : {&v.view_x, &v.view_y, &v.view_width, &v.view_height, &v.port_x, &v.port_y, &v.port_width,
                           &v.port_height}) {
            *n = s.ReadInteger();
        }
        v.angle = s.ReadDouble();
        for (int32_t* n : {&v.horizontal_border, &v.vertical_border, &v.horizontal_speed, &v.vertical_speed,
                           &v.followed_object}) {
            *n = s.ReadInteger();
        }
    }
    ReadInstances(s, lists.instances);
    ReadInstances(s, lists.deactivated);
    // ReadInstances fills the two vectors directly, without the lists' own add methods, so the
    // lists have to be built once both are complete.
    lists.BuildLists();
    int32_t tiles = 0;
    if (!ReadCount(s, 60, tiles)) throw StreamError("negative tile count");
    r.tiles.clear();
    for (int32_t i = 0; i < tiles; ++i) r.tiles.push_back(ReadTile(s));
}

// Null before the first room, after FreeRoomStates, and between the end of a non-persistent room
// and the start of the next.
CRoomState* CurrentRoom() { return SlotAt(Run().current); }

int32_t CurrentRoomIndex() { return Run().current; }

// ---------------------------------------------------------------------------------
// Games and rooms

void StartGame() {
    BuildEventTables();
    ResetGlobals();
    RGameState& state = GameState();
    state.score = 0;
    state.lives = -1;
    state.cursor_sprite = -1;
    state.transition_kind = 0;
    state.game_id = Runner().game_id;
    state.debug_mode = Runner().debug_mode;
    Control().step_count = 0;
    ResetStores(ResetScope::kGameStart);
    RunLibraryInitCode();
    SetWindowCursor(Settings().show_cursor ? kDefaultCursor : kNoCursor);
    FreeRoomStates();
    // Ending a game also collects the persistent instances of its last room; without this they
    // would arrive in the first room of the new game.
    Run().carried.clear();
    StartRoom(RoomOrderFirst(), true);
}

// The room end and game end events run while the room is still live; only then are all rooms
// freed, persistent ones included.
void EndGame() {
    EndRoom(true);
    FreeRoomStates();
    SetWindowCursor(kDefaultCursor);
}

// The two halves also share the transition: EndRoom prepares it while the old room can still be
// drawn, and StartRoom plays or drops it.
void GotoRoom(int32_t room) {
    EndRoom(false);
    StartRoom(room, false);
}

namespace {
// Makes the room current and runs its opening events in a fixed order: creation code and create
// event for each placed instance, game start, the room's creation code, room start. The first
// three concern a new room or a new game only, so a persistent room entered again gets just room
// start.
void StartRoom(int32_t room, bool gameStart) {
    RoomRun& run = Run();
    // Cleared first so that a change pending further down can only come from the events run here.
    Control().pending = kNoChange;
    ClearInput();
    if (room < 0) room = 0;
    // Slots grow on demand: entering room 7 with 3 slots makes 8, of which 3 to 6 stay empty.
    // Growing moves the pointers only, so live room states keep their addresses.
    if (static_cast<size_t>(room) >= run.slots.size()) run.slots.resize(static_cast<size_t>(room) + 1);
    const bool isNew = !run.slots[static_cast<size_t>(room)];
    if (isNew) run.slots[static_cast<size_t>(room)] = NewRoomState(room);
    MakeCurrent(room);
    CRoomState& state = *CurrentRoom();
    CRoomInstances& lists = state.lists;
    // Taken before the persistent instances join, so that the creation loop below passes over
    // them: they were created in an earlier room.
    const size_t placed = lists.instances.size();
    SizeWindowForRoom();
    // Shown after the sizing, so the window first appears with the size of its first room.
    if (gameStart) SetWindowVisible(true);

    // Persistent instances arrive with their ids; a placed instance with the same id
    // gives way without its destroy event.
    for (std::unique_ptr<CInstance>& carried : run.carried) {
        // This runs before the arriving instance is added, which would otherwise match its own id
        // and be flagged too.
        for (CInstance* instance : lists.instances) {
            if (instance->id == carried->id) instance->core.destroyed = true;
        }
        CInstance* arrived = lists.AddInstanceKeepingId(carried->id, carried->object_index, carried->x, carried->y);
        arrived->CopyFrom(*carried);
    }
    run.carried.clear();

    if (isNew) {
        const std::string roomName = RoomName(room);
        // Goes by index because creation code may add instances and so move the vector's storage.
        // Instances added on the way lie beyond placed and are not created a second time here.
        for (size_t i = 0; i < placed && i < lists.instances.size(); ++i) {
            CInstance* instance = lists.instances[i];
            // Covers placed instances that gave way to a persistent one and those destroyed by the
            // code of an earlier instance; neither gets creation code or a create event.
            if (instance->core.destroyed) continue;
            if (!instance->creation_code.empty()) {
                RunCreationCode(instance->creation_code, instance,
                                "creation code for instance " + std::to_string(instance->id) + " in room " + roomName);
            }
            PerformEvent(instance, instance, ev_create, 0);
        }
    }
    if (gameStart) PerformEventAll(ev_other, 2);  // game start
    if (isNew && !state.settings.creation_code.empty()) {
        std::unique_ptr<CInstance> temporary = TemporaryInstance();
        RunCreationCode(state.settings.creation_code, temporary.get(), "creation code of room " + RoomName(room));
    }
    PerformEventAll(ev_other, 4);  // room start
    // When an event above has already asked for another change, this room is not shown, and
    // transition_kind is kept for that next change.
    if (!ChangePending() && Control().automatic_draw) {
        DrawScreen();
        const int32_t kind = GameState().transition_kind;
        // With a prepared transition the drawing just done went to its second surface, and
        // PlayTransition presents the frames itself. Otherwise the drawn frame is presented
        // directly.
        if (TransitionPrepared()) PlayTransition(kind, GameState().transition_steps, DrawUserTransition(kind));
        else PresentFrame();
        run.last_transition = TransitionExists(kind) ? kind : 0;
        // A transition serves one room change; the game has to set the kind again for the next.
        GameState().transition_kind = 0;
    }
    // Still prepared at this point means nothing was drawn, so the surfaces are freed and drawing
    // no longer goes to the second one.
    if (TransitionPrepared()) DropTransition();
}

void EndRoom(bool gameEnd) {
    RoomRun& run = Run();
    CRoomState* state = CurrentRoom();
    if (!state) return;
    // Must come before the events and the removal of instances, since it draws the old room as the
    // player last saw it. If it fails, -1 stands for no transition and the next room is presented
    // plainly.
    if (TransitionExists(GameState().transition_kind) && !PrepareTransition()) GameState().transition_kind = -1;
    state->lists.PurgeDestroyed();
    // The pending change is set aside while the ending events run and put back afterwards, so a
    // room change requested by those events is overwritten.
    const int32_t pending = Control().pending;
    Control().pending = kNoChange;
    PerformEventAll(ev_other, 5);  // room end
    if (gameEnd) PerformEventAll(ev_other, 3);  // game end
    Control().pending = pending;
    run.carried.clear();
    for (CInstance* instance : state->lists.instances) {
        if (!instance->persistent || instance->core.destroyed) continue;
        auto copy = std::make_unique<CInstance>();
        copy->CopyFrom(*instance);
        run.carried.push_back(std::move(copy));
        // In a persistent room the original stays in the slot, so it is flagged to keep it from
        // living on beside the copy that travels.
        instance->core.destroyed = true;
    }
    if (!state->settings.persistent) {
        run.slots[static_cast<size_t>(run.current)].reset();
        // The slot is now empty, so this sets the current lists to null while keeping the room
        // number.
        MakeCurrent(run.current);
    }
}

}  // namespace

int32_t LastTransition() { return Run().last_transition; }

namespace {
// Kinds 1 to 21 always exist; others exist as long as a definition is in the map, so kind 0 and
// the failure value -1 mean none.
bool TransitionExists(int32_t kind) {
    return (kind >= 1 && kind <= kBuiltinTransitions) || Run().transitions.contains(kind);
}
}  // namespace

// Acts at once, unlike game_load. The whole game is first put together in memory, so the file is
// not touched before everything has been written to the stream. LoadGame reads the version and the
// game id, ReadSavedGame the rest, in this order.
bool SaveGame(const std::string& fileName) {
    if (SecureModeRefuses(fileName)) {
        ReportRuntimeError("In secure mode you cannot save game to file " + fileName, false);
        return false;
    }
    CStream s;
    const RGameState& state = GameState();
    s.WriteInteger(kSaveVersion);
    s.WriteInteger(Runner().game_id);
    s.WriteInteger(Run().current);
    s.WriteInteger(state.transition_kind);
    s.WriteInteger(state.score);
    s.WriteInteger(state.lives);
    s.WriteDouble(state.health);
    s.WriteInteger(state.cursor_sprite);
    s.WriteInteger(Control().step_count);
    s.WriteBoolean(Control().automatic_draw);
    WriteGlobalsToStream(s);
    s.WriteInteger(static_cast<int32_t>(Run().slots.size()));
    for (const std::unique_ptr<CRoomState>& slot : Run().slots) {
        s.WriteBoolean(slot != nullptr);
        if (slot) slot->Save(s);
    }
    // With the counters saved, ids given out after a load continue from the saved game instead of
    // meeting those of loaded instances and tiles.
    s.WriteInteger(IdCounters().last_instance_id);
    s.WriteInteger(IdCounters().last_tile_id);
    if (WriteFileReplacing(fileName, s.Bytes())) return true;
    ReportRuntimeError("Failed to save game to file " + fileName, false);
    return false;
}

// Either replaces the running game or leaves it as it was. A missing file gives false without a
// message, while other failures are reported. No room events run after a load, since the instances
// come back with their saved state.
bool LoadGame(const std::string& fileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) return false;
    // The globals are read in place; a copy restores them when the file is damaged.
    CStream globals;
    WriteGlobalsToStream(globals);
    RSavedGame game;
    try {
        std::unique_ptr<CStream> s = CStream::FromFile(fileName);
        // This test and the next return directly: nothing has been read into the globals yet, so
        // there is nothing to restore.
        if (s->ReadInteger() != kSaveVersion) {
            ReportRuntimeError("Cannot load game saved with other version.", false);
            return false;
        }
        if (s->ReadInteger() != Runner().game_id) {
            ReportRuntimeError("This is a save file for a different game!", false);
            return false;
        }
        ReadSavedGame(*s, game);
    } catch (const std::exception&) {
        // The stream stands at its end after the writing, so it has to be rewound before the copy
        // can be read back.
        globals.Seek(0);
        ReadGlobalsFromStream(globals);
        ReportRuntimeError("Failed to load game from file " + fileName, false);
        return false;
    }
    RGameState& state = GameState();
    // Reading is complete here, so the old rooms can go. ReadSavedGame has made sure that the slot
    // of game.room is filled, so a current room exists afterwards.
    FreeRoomStates();
    Run().slots = std::move(game.slots);
    Run().carried.clear();
    MakeCurrent(game.room);
    state.transition_kind = game.transition_kind;
    state.score = game.score;
    state.lives = game.lives;
    state.health = game.health;
    state.cursor_sprite = game.cursor_sprite;
    Control().step_count = game.step_count;
    Control().automatic_draw = game.automatic_draw;
    IdCounters().last_instance_id = game.last_instance_id;
    IdCounters().last_tile_id = game.last_tile_id;
    return true;
}

// Performs the load asked for by game_load. If it fails, the running game simply continues,
// because LoadGame has then changed nothing that it did not put back.
void PerformPendingLoad() {
    Control().pending = kNoChange;
    ClearInput();
    LoadGame(Run().load_file);
}

std::span<const FunctionDef> RoomFunctions() { return kRoomFunctions; }

// ---------------------------------------------------------------------------------
// Built-in variables

namespace {
// For the getters, which give 0 or an empty caption when there is no current room.
const CRoom* RoomSettings() {
    const CRoomState* state = CurrentRoom();
    return state ? &state->settings : nullptr;
}

bool GetRoom(CInstance*, int64_t, RValue& out) {
    out = static_cast<double>(Run().current);
    return true;
}

// Assigning room works like room_goto: reading the variable still gives the old room until the
// change is carried out.
bool SetRoom(CInstance*, int64_t, const RValue& value) {
    const int32_t room = RoundInt(value.real());
    GotoOrEnd(room, "Unexisting room number: " + std::to_string(room));
    return true;
}

bool GetRoomFirst(CInstance*, int64_t, RValue& out) {
    out = static_cast<double>(RoomOrderFirst());
    return true;
}

bool GetRoomLast(CInstance*, int64_t, RValue& out) {
    out = static_cast<double>(RoomOrderLast());
    return true;
}

bool GetRoomWidth(CInstance*, int64_t, RValue& out) {
    out = RoomSettings() ? RoomSettings()->width : 0.0;
    return true;
}

bool GetRoomHeight(CInstance*, int64_t, RValue& out) {
    out = RoomSettings() ? RoomSettings()->height : 0.0;
    return true;
}

bool GetRoomCaption(CInstance*, int64_t, RValue& out) {
    out = RValue(RoomSettings() ? RoomSettings()->caption : std::string());
    return true;
}

bool SetRoomCaption(CInstance*, int64_t, const RValue& value) {
    if (CRoomState* state = CurrentRoom()) state->settings.caption = value.textCopy();
    return true;
}

bool GetRoomSpeed(CInstance*, int64_t, RValue& out) {
    out = RoomSettings() ? RoomSettings()->speed : 0.0;
    return true;
}

bool SetRoomSpeed(CInstance*, int64_t, const RValue& value) {
    const int32_t speed = RoundInt(value.real());
    // A speed of 0 or less is reported and the old speed kept.
    if (speed <= 0) {
        ReportRuntimeError("Trying to set the room speed to a value <= 0.", false);
    } else if (CRoomState* state = CurrentRoom()) {
        state->settings.speed = speed;
    }
    return true;
}

bool GetRoomPersistent(CInstance*, int64_t, RValue& out) {
    out = RoomSettings() && RoomSettings()->persistent ? 1.0 : 0.0;
    return true;
}

bool SetRoomPersistent(CInstance*, int64_t, const RValue& value) {
    // EndRoom reads this flag when the room is left, so the value at that moment decides whether
    // the room's state is kept.
    if (CRoomState* state = CurrentRoom()) state->settings.persistent = RoundToInt(value.real()) > 0;
    return true;
}

bool SetTransitionSteps(CInstance*, int64_t, const RValue& value) {
    // At least 1 step, so a value of -3 becomes 1 and a transition still presents two frames, for
    // the fractions 0 and 1.
    GameState().transition_steps = std::max(RoundInt(value.real()), 1);
    return true;
}

}  // namespace

bool SetLives(CInstance*, int64_t, const RValue& value) {
    int32_t& lives = GameState().lives;
    const int32_t before = lives;
    lives = RoundInt(value.real());
    // The event runs only when the value crosses from 1 or more to below 1: 3 to 0 runs it, 0 to
    // -1 does not, nor does any change from the starting value -1. The new value is stored first,
    // so the event's code sees it and may raise it again.
    if (before >= 1 && lives < 1) PerformEventAll(ev_other, 6);  // no more lives
    return true;
}

bool SetHealth(CInstance*, int64_t, const RValue& value) {
    double& health = GameState().health;
    const double before = health;
    health = value.real();
    // The same crossing rule without rounding: 0.5 to 0 runs the event, 1 to 0.5 does not.
    if (before > 0 && health <= 0) PerformEventAll(ev_other, 9);  // no more health
    return true;
}

// Drops every live room, carried instance and user-defined transition. The current lists are let
// go first because they lie inside the rooms being destroyed.
void ResetRooms() {
    SetCurrentInstances(nullptr);
    Run() = RoomRun{};
}

namespace {
// The census of the room's instance list, destroyed ones not yet purged included.
bool GetInstanceCount(CInstance*, int64_t, RValue& out) {
    out = static_cast<double>(RoomInstances().size());
    return true;
}

// Gives -4 for an index outside the list instead of an error. The index is a place in the current
// list, so the same index may name another instance after the list changes.
bool GetInstanceId(CInstance*, int64_t index, RValue& out) {
    const std::vector<CInstance*>& list = RoomInstances();
    out = index >= 0 && static_cast<size_t>(index) < list.size()
              ? static_cast<double>(list[static_cast<size_t>(index)]->id)
              : -4.0;  // noone
    return true;
}

// Plain values such as score are stored directly, while lives, health and transition_steps have
// setters of their own for their events and limits. Entries with a null setter offer reading only.
const VariableDef kRoomVariables[] = {
    {"room", GetRoom, SetRoom},
    {"room_first", GetRoomFirst, nullptr},
    {"room_last", GetRoomLast, nullptr},
    {"transition_kind", GetGame<&RGameState::transition_kind>, SetGame<&RGameState::transition_kind>},
    {"transition_steps", GetGame<&RGameState::transition_steps>, SetTransitionSteps},
    {"score", GetGame<&RGameState::score>, SetGame<&RGameState::score>},
    {"lives", GetGame<&RGameState::lives>, SetLives},
    {"health", GetGame<&RGameState::health>, SetHealth},
    {"instance_count", GetInstanceCount, nullptr},
    {"instance_id", GetInstanceId, nullptr},
    {"room_width", GetRoomWidth, nullptr},
    {"room_height", GetRoomHeight, nullptr},
    {"room_caption", GetRoomCaption, SetRoomCaption},
    {"room_speed", GetRoomSpeed, SetRoomSpeed},
    {"room_persistent", GetRoomPersistent, SetRoomPersistent},
};
}  // namespace

std::span<const VariableDef> RoomVariables() { return kRoomVariables; }

}  // namespace quillon
