/*
 * Carries out the library's action functions, each a small handler that gets self, other and an
 * array of arguments. Many pass the work on to a built-in function, looked up by name on first use
 * and kept in a static; the others change the instance or the game state themselves. Positions and
 * amounts mostly go through Value, PointX and PointY, which add the current value when the running
 * action is relative, so that flag has to be right before a handler is called. Questions leave
 * their answer in `result`. The table near the end ties names and argument counts to the handlers.
 */
#include "runtime/Function_Action.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Exec.h"
#include "code/Event_Action.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Class.h"
#include "debug/Code_Error.h"
#include "platform/Platform.h"
#include "platform/Platform_Path.h"
#include "resources/Background_Main.h"
#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sound_Main.h"
#include "resources/Sprite_Main.h"
#include "runner/Option_Main.h"
#include "runner/Run_Score.h"
#include "runner/Runner_Splash.h"
#include "runtime/Function_Instance.h"
#include "runtime/IO_Main.h"
#include "runtime/Instance_Class.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Handle_Collision.h"
#include "runtime/Run_Main.h"

namespace quillon {

namespace {
// For arguments that are indices, menu entries or counts, which may arrive as fractions.
int32_t Int(const RValue& value) { return RoundInt(value.real()); }
// A yes starts at 0.5, so 0.4 is a no and 1 a yes. Some actions below test against zero instead,
// and the two differ for values in between.
bool Yes(const RValue& value) { return value.real() >= 0.5; }
bool Relative() { return ArgumentRelative(); }
// The value itself, or added to `current` when the action is relative.
double Value(double current, const RValue& value) { return Relative() ? current + value.real() : value.real(); }
// A point given to an action: taken relative to self's position when the action is.
double PointX(const CInstance* self, const RValue& x) { return Value(self->x, x); }
// With self at y 100, a relative -20 gives 80; when the action is not relative the result is -20
// itself.
double PointY(const CInstance* self, const RValue& y) { return Value(self->y, y); }

// Several actions are a built-in function of another module under another name. They
// call its handler, found once by name among the built-in functions (never a script of
// the game, which may share the name).
BuiltinHandler Builtin(std::string_view name) {
    for (const RFunction& function : BuiltinFunctions()) {
        if (function.name == name) return function.handler;
    }
    // Callers keep the handler in a function-local static, so a name that is not found shows when
    // that action first runs, not at start. A static whose initialization throws is tried again on
    // the next call.
    throw std::logic_error("action library: no built-in function " + std::string(name));
}

RValue Call(BuiltinHandler handler, CInstance* self, CInstance* other, std::initializer_list<RValue> values) {
    // The handler always gets a full-sized array, with the places after the given values left at
    // their defaults. The values must not number more than kMaxArguments, since the copy does not
    // check.
    std::array<RValue, kMaxArguments> args;
    std::copy(values.begin(), values.end(), args.begin());
    RValue result;
    // The count passed on is that of the given values, not of the array, so handlers with optional
    // arguments can tell what was supplied.
    handler(self, other, static_cast<int>(values.size()), args.data(), result);
    return result;
}

RValue Answer(bool yes) { return yes ? 1.0 : 0.0; }

// The comparison menu of the questions: 0 equal to, 1 smaller than, 2 larger than.
template <class T>
bool Compare(const T& a, const T& b, const RValue& operation) {
    // An operation outside the menu answers no instead of falling back to one of the three.
    switch (Int(operation)) {
        case 0: return a == b;
        case 1: return a < b;
        case 2: return a > b;
        default: return false;
    }
}

// ---------------------------------------------------------------------------------
// Motion

// The directions of action_move's nine positions, keypad order from the bottom row;
// position 5 (index 4) stops.
constexpr std::array<double, 9> kMoveDirections{225, 270, 315, 180, 0, 0, 135, 90, 45};
// The 0 stored at this index is only a filler, since a stop has no direction of its own.
constexpr size_t kMoveStop = 4;

void action_move(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const std::string_view directions = args[0].text();
    // Exactly nine characters are required, because the loop below uses any index from 0 to 8 on
    // the text.
    if (directions.size() != kMoveDirections.size()) {
        ReportRuntimeError("Wrong argument to action_move().", false);
        return;
    }
    // With no position chosen the action changes nothing, not even the speed. The loop below also
    // needs at least one '1', or it would never end.
    if (directions.find('1') == std::string_view::npos) return;
    // A relative speed is added to the speed from before the action; a stop drawn below then
    // overrides it.
    self->SetSpeed(Value(self->speed, args[1]));
    size_t chosen = 0;
    // Draws until it hits a chosen position, which makes all chosen ones equally likely. For
    // "000101000" only indices 3 and 5 end the loop, giving 180 (left) or 0 (right). The number of
    // draws taken from the game's generator varies from call to call.
    do {
        chosen = static_cast<size_t>(GameRandomDraw()(static_cast<int64_t>(kMoveDirections.size())));
    } while (directions[chosen] != '1');
    self->SetDirection(kMoveDirections[chosen]);
    if (chosen == kMoveStop) self->SetSpeed(0);
}

void action_set_motion(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    // The relative form gives both numbers to AddMotion together instead of adding them to
    // direction and speed separately.
    if (Relative()) {
        self->AddMotion(args[0].real(), args[1].real());
    } else {
        self->SetDirection(args[0].real());
        self->SetSpeed(args[1].real());
    }
}

void action_set_hspeed(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->SetHspeed(Value(self->hspeed, args[0]));
}

void action_set_vspeed(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->SetVspeed(Value(self->vspeed, args[0]));
}

void action_set_gravity(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    // Direction and strength are each added on their own when relative: a gravity of 0.5 at 270
    // with 10 and 0.25 becomes 0.75 at 280.
    self->gravity_direction = Value(self->gravity_direction, args[0]);
    self->gravity = Value(self->gravity, args[1]);
}

void action_set_friction(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->friction = Value(self->friction, args[0]);
}

void action_move_point(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler moveTowardsPoint = Builtin("move_towards_point");
    // Only the point can be relative; the speed is passed as given.
    Call(moveTowardsPoint, self, other, {PointX(self, args[0]), PointY(self, args[1]), args[2]});
}

void action_move_to(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->SetPosition(PointX(self, args[0]), PointY(self, args[1]));
}

void action_move_start(CInstance* self, CInstance*, int, RValue*, RValue&) {
    self->SetPosition(self->xstart, self->ystart);
}

void action_snap(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler moveSnap = Builtin("move_snap");
    // The relative flag is not applied to these two values.
    Call(moveSnap, self, other, {args[0], args[1]});
}

// Wraps one coordinate moving out of [0, size) to the other side, by the room size and
// the instance's size along that axis.
double Wrap(double value, double speed, double size, double extent) {
    // Requires movement outwards, so an instance just put on the far side and heading into the
    // room is not sent back. With size 640 and extent 32, x -5 moving left becomes 667, and x 640
    // moving right becomes -32; both lie just outside the room on the side the instance enters
    // from.
    if (speed < 0 && value < 0) return value + size + extent;
    if (speed > 0 && value >= size) return value - (size + extent);
    return value;
}

void action_wrap(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const CRoomState* room = CurrentRoom();
    if (!room) return;
    const CSprite* sprite = Sprites().Get(self->sprite_index);
    // Without a sprite the extent is 0, and the instance wraps by the room size alone.
    const double width = sprite ? sprite->Width() * self->image_xscale : 0;
    const double height = sprite ? sprite->Height() * self->image_yscale : 0;
    const int32_t direction = Int(args[0]);
    double x = self->x, y = self->y;
    // 0 wraps horizontally, 1 vertically and 2 both ways; with any other value the position is set
    // back to what it was.
    if (direction == 0 || direction == 2) x = Wrap(x, self->hspeed, room->settings.width, width);
    if (direction == 1 || direction == 2) y = Wrap(y, self->vspeed, room->settings.height, height);
    self->SetPosition(x, y);
}

void action_reverse_xdir(CInstance* self, CInstance*, int, RValue*, RValue&) { self->SetHspeed(-self->hspeed); }

void action_reverse_ydir(CInstance* self, CInstance*, int, RValue*, RValue&) { self->SetVspeed(-self->vspeed); }

void action_move_random(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler moveRandom = Builtin("move_random");
    Call(moveRandom, self, other, {args[0], args[1]});
}

void action_move_contact(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler solid = Builtin("move_contact_solid"), all = Builtin("move_contact_all");
    // Anything from 0.5 up selects all instances, anything below only the solid ones.
    Call(args[2].real() < 0.5 ? solid : all, self, other, {args[0], args[1]});
}

void action_bounce(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler solid = Builtin("move_bounce_solid"), all = Builtin("move_bounce_all");
    // Here only a value that rounds to 1 selects all instances; every other value means solid
    // ones. The first argument is reduced to 0 or 1 before it is passed on.
    Call(Int(args[1]) == 1 ? all : solid, self, other, {Answer(Yes(args[0]))});
}

void action_path(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler pathStart = Builtin("path_start");
    // The last argument reaches the built-in function as exactly 0 or 1, whatever number the
    // action was given.
    Call(pathStart, self, other, {args[0], args[1], args[2], Answer(Yes(args[3]))});
}

void action_linear_step(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler linearStep = Builtin("mp_linear_step");
    // The goal follows the relative flag, but the step size in args[2] does not.
    Call(linearStep, self, other, {PointX(self, args[0]), PointY(self, args[1]), args[2], Answer(Yes(args[3]))});
}

void action_potential_step(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler potentialStep = Builtin("mp_potential_step");
    Call(potentialStep, self, other, {PointX(self, args[0]), PointY(self, args[1]), args[2], Answer(Yes(args[3]))});
}

// -1 means that no path is followed. The position and speed on the path keep their values.
void action_path_end(CInstance* self, CInstance*, int, RValue*, RValue&) { self->path_index = -1; }

void action_path_position(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    // The limit applies after the relative sum: at position 0.8 a relative 0.5 ends at 1, not at
    // 1.3.
    self->path_position = std::clamp(Value(self->path_position, args[0]), 0.0, 1.0);
}

void action_path_speed(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->path_speed = Value(self->path_speed, args[0]);
}

// ---------------------------------------------------------------------------------
// Instances and sprites

void action_create_object(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    // The object comes first among the arguments and the point after it, while CreateInstance
    // takes the point first.
    CreateInstance(PointX(self, args[1]), PointY(self, args[2]), Int(args[0]));
}

void action_create_object_motion(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    // Speed and direction are used as given even when the action is relative; the flag affects
    // only the place of creation.
    const double speed = args[3].real(), direction = args[4].real();
    // The create event already sees the motion.
    CreateInstance(PointX(self, args[1]), PointY(self, args[2]), Int(args[0]), [&](CInstance& created) {
        created.SetSpeed(speed);
        created.SetDirection(direction);
    });
}

void action_create_object_random(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    constexpr int64_t kChoices = 4;
    // At least one of the four choices has to exist, or the drawing loop below would never end.
    // When none does, nothing is created and no error is shown.
    const bool any = std::any_of(args, args + kChoices, [](const RValue& o) { return Objects().Exists(Int(o)); });
    if (!any) return;
    int32_t object = -1;
    do {
        // A choice that does not exist is drawn again, so its chance is shared among the rest.
        // With objects 3, 3, 7 and a missing one, 3 comes up two times in three.
        object = Int(args[GameRandomDraw()(kChoices)]);
    } while (!Objects().Exists(object));
    CreateInstance(PointX(self, args[4]), PointY(self, args[5]), object);
}

void action_change_object(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler instanceChange = Builtin("instance_change");
    Call(instanceChange, self, other, {args[0], args[1]});
}

void action_kill_object(CInstance* self, CInstance* other, int, RValue*, RValue&) {
    static const BuiltinHandler instanceDestroy = Builtin("instance_destroy");
    // Passes self on, so the instance that runs the action is the one destroyed.
    Call(instanceDestroy, self, other, {});
}

void action_kill_position(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler positionDestroy = Builtin("position_destroy");
    // The point is made absolute here, because the built-in function knows nothing of the action's
    // relative flag.
    Call(positionDestroy, self, other, {PointX(self, args[0]), PointY(self, args[1])});
}

// Sets self's sprite as instance_sprite does (which reports a sprite that does not
// exist); false when there is no such sprite.
bool SetSprite(CInstance* self, CInstance* other, const RValue& sprite) {
    static const BuiltinHandler instanceSprite = Builtin("instance_sprite");
    Call(instanceSprite, self, other, {sprite});
    // Callers stop on false, so the scale or image settings that come with a missing sprite are
    // not applied either.
    return Sprites().Exists(Int(sprite));
}

void action_set_sprite(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    if (!SetSprite(self, other, args[0])) return;
    const double scale = args[1].real();
    // A scale of zero or less leaves the present scales alone, so the sprite can be changed
    // without touching them.
    if (scale > 0) {
        self->SetXScale(scale);
        self->SetYScale(scale);
    }
}

void action_sprite_set(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    if (!SetSprite(self, other, args[0])) return;
    // A negative image number keeps the current image, while the image speed is set in either
    // case.
    if (args[1].real() >= 0) self->image_index = args[1].real();
    self->image_speed = args[2].real();
}

void action_sprite_transform(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->SetXScale(args[0].real());
    self->SetYScale(args[1].real());
    self->SetAngle(args[2].real());
    // Mirroring comes after the scales are set and flips those new values: scales 2 and 3 with
    // mirror 1 give -2 and 3, with mirror 3 they give -2 and -3. Because the scales are set afresh
    // every time, repeating the action does not flip the sprite back.
    const int32_t mirror = Int(args[3]);
    if (mirror == 1 || mirror == 3) self->SetXScale(-self->image_xscale);
    if (mirror == 2 || mirror == 3) self->SetYScale(-self->image_yscale);
}

void action_sprite_color(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    // Goes through a signed 32-bit integer before it is stored as an unsigned colour.
    self->image_blend = static_cast<uint32_t>(Int(args[0]));
    self->image_alpha = args[1].real();
}

// ---------------------------------------------------------------------------------
// Questions

// Whether (x, y), relative to self when the action is, is free: of every instance when
// `against` is not 0, of the solid ones otherwise.
bool PlaceIsEmpty(CInstance* self, const RValue* args) {
    return PlaceFree(self, PointX(self, args[0]), PointY(self, args[1]), args[2].real() == 0);
}

void action_if_empty(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    result = Answer(PlaceIsEmpty(self, args));
}

void action_if_collision(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
    // The exact opposite of action_if_empty for the same arguments, since both rest on the same
    // test.
    result = Answer(!PlaceIsEmpty(self, args));
}

void action_if_object(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    static const BuiltinHandler placeMeeting = Builtin("place_meeting");
    // The object moves from the first argument of the action to the last of the built-in function.
    result = Call(placeMeeting, self, other, {PointX(self, args[1]), PointY(self, args[2]), args[0]});
}

void action_if_sound(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    static const BuiltinHandler soundIsPlaying = Builtin("sound_isplaying");
    result = Call(soundIsPlaying, self, other, {args[0]});
}

void action_if_number(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    static const BuiltinHandler instanceNumber = Builtin("instance_number");
    const RValue count = Call(instanceNumber, self, other, {args[0]});
    // With 3 instances, a number of 5 and operation 1 the question is whether 3 is smaller than 5,
    // so the answer is yes.
    result = Answer(Compare(count.real(), args[1].real(), args[2]));
}

// The argument is an expression already worked out; it is handed on as it is, not reduced to 0 or
// 1.
void action_if(CInstance*, CInstance*, int, RValue* args, RValue& result) { result = args[0]; }

void action_if_variable(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const RValue &a = args[0], &b = args[1];
    // A string and a number have no order between them, so after the report the question is
    // answered no and the else branch can run.
    if (a.isString() != b.isString()) {
        ReportRuntimeError("Cannot compare arguments.", false);
        result = Answer(false);
    } else if (a.isString()) {
        // Strings compare character by character, not as numbers: "10" is smaller than "9".
        result = Answer(Compare(a.text(), b.text(), args[2]));
    } else {
        result = Answer(Compare(a.real(), b.real(), args[2]));
    }
}

void action_if_score(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    // The whole number is turned into a real because Compare needs both sides to be of one type;
    // this also lets a score be compared with a fraction.
    result = Answer(Compare(static_cast<double>(GameState().score), args[0].real(), args[1]));
}

void action_if_life(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = Answer(Compare(static_cast<double>(GameState().lives), args[0].real(), args[1]));
}

void action_if_health(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    result = Answer(Compare(GameState().health, args[0].real(), args[1]));
}

void action_if_dice(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const double sides = args[0].real();
    // Written as a negation so that a value that is not a number is caught as well. One side or
    // fewer makes the outcome certain, and nothing is drawn from the generator.
    if (!(sides > 1)) {
        result = Answer(true);
        return;
    }
    // One chance in `sides`, in thousandths; the generator draws from at most 2^32.
    constexpr int64_t kThousand = 1000, kMaxDraw = int64_t{1} << 32;
    // Six sides give a range of 6000, of which the draws 0 to 999 answer yes: one in six.
    // Thousandths allow fractions too, so 2.5 sides give 1000 in 2500, or 40 percent.
    const int64_t range = std::min(RoundToInt(kThousand * sides), kMaxDraw);
    result = Answer(GameRandomDraw()(range) < kThousand);
}

// Buttons 1, 2 and 3 (left, right, middle): held, or pressed and released again since
// the last step; any other number asks that no button is held.
void action_if_mouse(CInstance*, CInstance*, int, RValue* args, RValue& result) {
    const int32_t button = Int(args[0]);
    const RInputState& input = InputState();
    // The button number is also the index into the input arrays, so this check keeps the index in
    // range.
    if (button >= 1 && button <= 3) {
        const auto b = static_cast<size_t>(button);
        result = Answer(input.mouse_down[b] || input.mouse_pressed[b]);
    } else {
        result = Answer(GameState().mouse_button == 0);
    }
}

void action_if_aligned(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    static const BuiltinHandler placeSnapped = Builtin("place_snapped");
    result = Call(placeSnapped, self, other, {args[0], args[1]});
}

void action_if_previous_room(CInstance*, CInstance*, int, RValue*, RValue& result) {
    // Answers by comparing with the end of the room order, not with index 0: the order of rooms
    // need not follow their indices.
    result = Answer(CurrentRoomIndex() != RoomOrderFirst());
}

void action_if_next_room(CInstance*, CInstance*, int, RValue*, RValue& result) {
    result = Answer(CurrentRoomIndex() != RoomOrderLast());
}

// ---------------------------------------------------------------------------------
// Game, rooms, time

// A room change with the transition the action names.
void ChangeRoom(BuiltinHandler change, const RValue& transition, std::initializer_list<RValue> values) {
    // Stored before the call so that the change finds the transition in the game state.
    GameState().transition_kind = Int(transition);
    // The room functions are called without instances, which is why the handlers below ignore
    // their own self and other.
    Call(change, nullptr, nullptr, values);
}

void action_another_room(CInstance*, CInstance*, int, RValue* args, RValue&) {
    static const BuiltinHandler roomGoto = Builtin("room_goto");
    ChangeRoom(roomGoto, args[1], {args[0]});
}

void action_current_room(CInstance*, CInstance*, int, RValue* args, RValue&) {
    static const BuiltinHandler roomRestart = Builtin("room_restart");
    // The only argument is the transition; the built-in function itself takes none.
    ChangeRoom(roomRestart, args[0], {});
}

void action_previous_room(CInstance*, CInstance*, int, RValue* args, RValue&) {
    static const BuiltinHandler roomGotoPrevious = Builtin("room_goto_previous");
    ChangeRoom(roomGotoPrevious, args[0], {});
}

void action_next_room(CInstance*, CInstance*, int, RValue* args, RValue&) {
    static const BuiltinHandler roomGotoNext = Builtin("room_goto_next");
    ChangeRoom(roomGotoNext, args[0], {});
}

void action_end_game(CInstance* self, CInstance* other, int, RValue*, RValue&) {
    static const BuiltinHandler gameEnd = Builtin("game_end");
    Call(gameEnd, self, other, {});
}

void action_restart_game(CInstance* self, CInstance* other, int, RValue*, RValue&) {
    static const BuiltinHandler gameRestart = Builtin("game_restart");
    Call(gameRestart, self, other, {});
}

void action_save_game(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler gameSave = Builtin("game_save");
    Call(gameSave, self, other, {args[0]});
}

void action_load_game(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler gameLoad = Builtin("game_load");
    Call(gameLoad, self, other, {args[0]});
}

void action_set_alarm(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const int64_t alarm = RoundToInt(args[1].real());
    const double steps = Int(args[0]);
    // Read before the alarm is overwritten. With 10 steps left, a relative 5 sets 15; at -1, not
    // running, it sets 5 and not 4. Without the flag the result is 5 in both cases.
    const int32_t current = self->Alarm(alarm);
    // A relative alarm that is not running starts from the given steps.
    self->SetAlarm(alarm, Relative() && current >= 0 ? RoundInt(current + steps) : RoundInt(steps));
}

void action_sleep(CInstance*, CInstance*, int, RValue* args, RValue&) {
    // Unpaced runs (headless) go on at once, as their steps do.
    if (platform::ActiveBackend().paced) Wait(RoundToInt(args[0].real() * 1000));
}

// Rounds through 64 bits and returns a real, so a time line position is not limited to the int32
// range as with Int.
double Rounded(const RValue& value) { return static_cast<double>(RoundToInt(value.real())); }

void action_set_timeline(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->timeline_index = Int(args[0]);
    // This action rounds the position and starts the time line in any case, while
    // action_timeline_set keeps fractions and lets an argument decide.
    self->timeline_position = Rounded(args[1]);
    self->timeline_running = true;
}

void action_timeline_set(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->timeline_index = Int(args[0]);
    self->timeline_position = args[1].real();
    // The menu is reversed here: 0 means start and anything else do not start, whereas looping
    // below is on only for 1.
    self->timeline_running = Int(args[2]) == 0;
    self->timeline_loop = Int(args[3]) == 1;
}

void action_timeline_start(CInstance* self, CInstance*, int, RValue*, RValue&) { self->timeline_running = true; }

void action_timeline_pause(CInstance* self, CInstance*, int, RValue*, RValue&) { self->timeline_running = false; }

void action_timeline_stop(CInstance* self, CInstance*, int, RValue*, RValue&) {
    // Going back to 0 is what sets stopping apart from pausing: after a pause the time line goes
    // on where it was.
    self->timeline_position = 0;
    self->timeline_running = false;
}

void action_set_timeline_position(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    const double position = Rounded(args[0]);
    // Only the argument is rounded, not the sum: at position 3.5 a relative 1.4 adds 1 and gives
    // 4.5.
    self->timeline_position = Relative() ? self->timeline_position + position : position;
}

void action_set_timeline_speed(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    self->timeline_speed = Value(self->timeline_speed, args[0]);
}

void action_execute_script(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    constexpr int kScriptArguments = 5;
    // The first argument is the script and the next five are handed to it, always all five, used
    // or not. Whatever the script returns becomes the action's result.
    CallScriptReport(Int(args[0]), self, other, result, args + 1, kScriptArguments);
}

void action_inherited(CInstance* self, CInstance* other, int, RValue*, RValue&) {
    static const BuiltinHandler eventInherited = Builtin("event_inherited");
    // The built-in function takes the running event from the game state, so the action continues
    // with the parent of the object that owns the present action list.
    Call(eventInherited, self, other, {});
}

void action_set_cursor(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler windowSetCursor = Builtin("window_set_cursor");
    constexpr double kDefaultCursor = 0, kNoCursor = -1;
    StoreVariable(GameState().cursor_sprite, args[0]);
    // The sprite cursor and the system cursor are set independently, so both may be visible at
    // once.
    Call(windowSetCursor, self, other, {Yes(args[1]) ? kDefaultCursor : kNoCursor});
}

void action_fullscreen(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler setFullscreen = Builtin("window_set_fullscreen");
    static const BuiltinHandler getFullscreen = Builtin("window_get_fullscreen");
    // 1 asks for a window and 2 for full screen; any other value switches to the opposite of the
    // present state, which has to be read first.
    switch (Int(args[0])) {
        case 1: Call(setFullscreen, self, other, {Answer(false)}); break;
        case 2: Call(setFullscreen, self, other, {Answer(true)}); break;
        default: Call(setFullscreen, self, other, {Answer(!Yes(Call(getFullscreen, self, other, {})))}); break;
    }
}

void action_snapshot(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler screenSave = Builtin("screen_save");
    Call(screenSave, self, other, {args[0]});
}

void action_webpage(CInstance*, CInstance*, int, RValue* args, RValue&) {
    // Tested before anything is opened, and reported with a message of its own.
    if (SecureMode()) {
        ReportRuntimeError("In secure mode you cannot open webpages.", false);
        return;
    }
    if (!ShowWeb(std::string(args[0].text()), 0)) ReportRuntimeError("Failed to open the webpage.", false);
}

void action_set_caption(CInstance*, CInstance*, int, RValue* args, RValue&) {
    RGameState& game = GameState();
    // Each part is shown only when its argument rounds to 1. The captions are stored either way,
    // so a part switched on later already has its text.
    game.show_score = Int(args[0]) == 1;
    game.show_score_assigned = true;
    StoreVariable(game.caption_score, args[1]);
    game.show_lives = Int(args[2]) == 1;
    StoreVariable(game.caption_lives, args[3]);
    game.show_health = Int(args[4]) == 1;
    StoreVariable(game.caption_health, args[5]);
}

// The file a replacing action reads, once the resource and the file are known to exist;
// none after reporting which is missing.
std::optional<std::filesystem::path> ReplacementFile(bool resourceExists, const RValue& name) {
    // The resource is checked first, so when both are missing only its message appears.
    if (!resourceExists) {
        ReportRuntimeError("Trying to replace non-existing resource.", false);
        return std::nullopt;
    }
    std::filesystem::path file = platform::ResolvePath(name.text());
    std::error_code error;
    // With an error code a path that cannot be examined counts as no file instead of throwing. A
    // directory is refused as well.
    if (!std::filesystem::is_regular_file(file, error)) {
        ReportRuntimeError("File does not exist.", false);
        return std::nullopt;
    }
    return file;
}

void action_replace_sound(CInstance*, CInstance*, int, RValue* args, RValue&) {
    const CSound* sound = Sounds().Get(Int(args[0]));
    const std::optional<std::filesystem::path> file = ReplacementFile(sound != nullptr, args[1]);
    // A file is returned only if the sound exists, so `sound` is not null here. The replacement
    // keeps the old kind and preload setting.
    if (file) ReplaceSound(Int(args[0]), *file, sound->kind, sound->preload);
}

// ---------------------------------------------------------------------------------
// Sprites and backgrounds replaced from files: a stored resource file by its extension,
// any other name as a picture file.

bool HasExtension(const std::filesystem::path& file, std::string_view extension) {
    // Includes the leading dot, as does the text compared with it.
    const std::string own = file.extension().string();
    // Only the file's side is lowered, so `extension` has to be given in lower case; ".QLSPR" then
    // matches ".qlspr". Both ends are passed, so a longer or shorter extension is no match.
    return std::equal(own.begin(), own.end(), extension.begin(), extension.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

void action_replace_sprite(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CSprite* sprite = Sprites().Get(Int(args[0]));
    const std::optional<std::filesystem::path> file = ReplacementFile(sprite != nullptr, args[1]);
    // Past this line the sprite is known to exist, because ReplacementFile gives no file for a
    // missing resource.
    if (!file) return;
    if (HasExtension(*file, ".qlspr")) {
        sprite->LoadStored(file->string());
    } else {
        // The picture replaces the images as they are, about the sprite's own origin.
        sprite->LoadImageFile(file->string(), Int(args[2]), false, false, sprite->origin_x, sprite->origin_y);
    }
}

void action_replace_background(CInstance*, CInstance*, int, RValue* args, RValue&) {
    CBackground* background = Backgrounds().Get(Int(args[0]));
    const std::optional<std::filesystem::path> file = ReplacementFile(background != nullptr, args[1]);
    // As with sprites, this check also rules out a null background.
    if (!file) return;
    if (HasExtension(*file, ".qlbck")) {
        background->LoadStored(file->string());
    } else {
        background->LoadImageFile(file->string(), false, false);
    }
}

// ---------------------------------------------------------------------------------
// CD audio: the CD functions under the actions' names.

void action_cd_play(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    // All CD actions pass their arguments through unchanged and add no checks of their own.
    static const BuiltinHandler play = Builtin("cd_play");
    Call(play, self, other, {args[0], args[1]});
}

void action_cd_stop(CInstance* self, CInstance* other, int, RValue*, RValue&) {
    static const BuiltinHandler stop = Builtin("cd_stop");
    Call(stop, self, other, {});
}

void action_cd_pause(CInstance* self, CInstance* other, int, RValue*, RValue&) {
    static const BuiltinHandler pause = Builtin("cd_pause");
    Call(pause, self, other, {});
}

void action_cd_resume(CInstance* self, CInstance* other, int, RValue*, RValue&) {
    static const BuiltinHandler resume = Builtin("cd_resume");
    Call(resume, self, other, {});
}

void action_cd_present(CInstance* self, CInstance* other, int, RValue*, RValue& result) {
    static const BuiltinHandler present = Builtin("cd_present");
    // A question that takes over the built-in function's answer as it is.
    result = Call(present, self, other, {});
}

void action_cd_playing(CInstance* self, CInstance* other, int, RValue*, RValue& result) {
    static const BuiltinHandler playing = Builtin("cd_playing");
    result = Call(playing, self, other, {});
}

// ---------------------------------------------------------------------------------
// Messages and high scores: each window takes the input it was shown with, which the
// game then no longer sees.

void action_message(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler showMessage = Builtin("show_message");
    Call(showMessage, self, other, {args[0]});
    // Runs after the window has closed, so the key or click that closed it does not also set off
    // an event in the game.
    ClearInput();
}

void action_if_question(CInstance* self, CInstance* other, int, RValue* args, RValue& result) {
    static const BuiltinHandler showQuestion = Builtin("show_question");
    // The answer is kept as the built-in function gives it, without being reduced to yes or no.
    result = Call(showQuestion, self, other, {args[0]});
    ClearInput();
}

// ---------------------------------------------------------------------------------
// Information and splash screens: the functions they call report their own failures and
// keep the input that closed them from the game.

void action_show_info(CInstance* self, CInstance* other, int, RValue*, RValue&) {
    static const BuiltinHandler showInfo = Builtin("show_info");
    Call(showInfo, self, other, {});
}

void action_show_video(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler showVideo = Builtin("show_video");
    // All three arguments go through as given, whereas action_splash_video reduces its second to 0
    // or 1.
    Call(showVideo, self, other, {args[0], args[1], args[2]});
}

void action_splash_video(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler splashVideo = Builtin("splash_show_video");
    // Any value other than zero counts, so 0.3 becomes 1 here although Yes would make it 0.
    Call(splashVideo, self, other, {args[0], Answer(args[1].real() != 0)});
}

void action_splash_text(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler splashText = Builtin("splash_show_text");
    Call(splashText, self, other, {args[0], RValue(0.0)});
}

void action_splash_image(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler splashImage = Builtin("splash_show_image");
    Call(splashImage, self, other, {args[0], RValue(0.0)});
}

void action_splash_web(CInstance* self, CInstance* other, int argc, RValue* args, RValue& result) {
    static const BuiltinHandler splashWeb = Builtin("splash_show_web");
    // A yes opens the page through action_webpage, so the secure mode check and the failure report
    // there apply; otherwise the page is handed to the splash function.
    if (Yes(args[1])) {
        action_webpage(self, other, argc, args, result);
        return;
    }
    Call(splashWeb, self, other, {args[0], RValue(0.0)});
}

// Window 0: inside the game window, 1: a window of its own, 2: full screen. The three
// switches are on when their argument is 0.
void action_splash_settings(CInstance*, CInstance*, int, RValue* args, RValue&) {
    // These settings are shared and stay in force for later splash screens until this action runs
    // again.
    RSplashSettings& settings = SplashSettings();
    settings.caption = args[0].text();
    const int32_t window = Int(args[1]);
    // A window of its own is the case in which both flags are off; values outside the menu end up
    // there too.
    settings.main = window == 0;
    settings.full_screen = window == 2;
    settings.close_button = args[2].real() == 0;
    settings.stop_key = args[3].real() == 0;
    settings.stop_mouse = args[4].real() == 0;
}

// The fields of a text separated by commas; a field in double quotes may hold commas,
// and two double quotes in it stand for one. Blanks around a field are dropped.
std::vector<std::string> CommaFields(std::string_view text) {
    std::vector<std::string> fields;
    size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && text[i] == ' ') ++i;
    };
    // Every turn adds one field, so even an empty text gives one, empty, and callers may use
    // fields[0]. The text "My Font, Two" ,12,,1 with its quotes gives four: My Font, Two, then 12,
    // then an empty one, then 1.
    while (true) {
        skipBlanks();
        std::string field;
        if (i < text.size() && text[i] == '"') {
            // Starts after the opening quote. If no closing quote follows, the field takes the
            // rest of the text, commas included.
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"') {
                    field += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    // Steps over the second quote of a pair, which would otherwise be read as the
                    // closing one.
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            // Whatever stands between the closing quote and the next comma is dropped.
            skipBlanks();
            while (i < text.size() && text[i] != ',') ++i;
        } else {
            // Without another comma the field reaches to the end of the text.
            const size_t end = std::min(text.find(',', i), text.size());
            field = text.substr(i, end - i);
            // For a field without any other character the search returns npos, and npos + 1 is 0,
            // so the whole field is erased, as it should be.
            field.erase(field.find_last_not_of(' ') + 1);
            i = end;
        }
        fields.push_back(std::move(field));
        // Tested before the comma is passed, so a text ending in a comma takes one more turn and
        // yields a last, empty field.
        if (i >= text.size()) return fields;
        ++i;  // the comma
    }
}

// The font of the high-score action: name, size, colour (not used by the table), then
// the flags bold, italic, underline and strikeout, each on when exactly "1". A size
// that is not a whole number leaves the table's size as it was.
void SetScoreFont(std::string_view text, RScoreSettings& settings) {
    const std::vector<std::string> fields = CommaFields(text);
    settings.font_name = fields[0];
    if (fields.size() > 1) {
        int32_t size = 0;
        const std::string& digits = fields[1];
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
        // The whole field has to be used up: "12pt" stops after two characters and is refused, and
        // an empty field gives an error.
        if (error == std::errc() && end == digits.data() + digits.size()) settings.font_size = size;
    }
    constexpr size_t kFirstFlag = 3;
    constexpr std::array<int32_t, 4> kStyles{1, 2, 4, 8};  // bold, italic, underline, strikeout
    // Cleared on each call, so a flag that is missing turns its style off instead of keeping an
    // earlier one.
    settings.font_style = 0;
    for (size_t f = 0; f < kStyles.size(); ++f) {
        // The flags are fields 3 to 6. Bold and underline set to "1" give 1 + 4 = 5.
        if (kFirstFlag + f < fields.size() && fields[kFirstFlag + f] == "1") settings.font_style += kStyles[f];
    }
}

void action_highscore_show(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler highscoreShowExt = Builtin("highscore_show_ext");
    RScoreSettings& settings = ScoreSettings();
    // Has to come before the call, which passes on the name and size just stored. The style is not
    // among the arguments and stays in the shared settings.
    SetScoreFont(args[4].text(), settings);
    // The player's current score is put in front of the action's own arguments.
    Call(highscoreShowExt, self, other,
         {static_cast<double>(GameState().score), args[0], args[1], args[2], args[3], RValue(settings.font_name),
          static_cast<double>(settings.font_size)});
    ClearInput();
}

void action_highscore_clear(CInstance* self, CInstance* other, int, RValue*, RValue&) {
    static const BuiltinHandler highscoreClear = Builtin("highscore_clear");
    Call(highscoreClear, self, other, {});
}

// ---------------------------------------------------------------------------------
// Score, lives, health

void action_set_score(CInstance*, CInstance*, int, RValue* args, RValue&) {
    int32_t& score = GameState().score;
    // The sum is rounded, not the argument: 10 with a relative 2.6 becomes 13.
    score = RoundInt(Value(score, args[0]));
}

// Lives and health go through their variables' setters, which run the no-more-lives and
// no-more-health events.
void action_set_life(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    // The new value is worked out here from the present lives, so the setter gets a final number
    // and need not know about the relative flag.
    SetLives(self, 0, RValue(Value(GameState().lives, args[0])));
}

void action_set_health(CInstance* self, CInstance*, int, RValue* args, RValue&) {
    SetHealth(self, 0, RValue(Value(GameState().health, args[0])));
}

// ---------------------------------------------------------------------------------
// Sound

void action_sound(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler soundPlay = Builtin("sound_play"), soundLoop = Builtin("sound_loop");
    // Checked here so that the action's own message is shown and the play function is not called
    // for a missing sound.
    if (!Sounds().Exists(Int(args[0]))) {
        ReportRuntimeError("Trying to play non-existing sound.", false);
        return;
    }
    Call(Yes(args[1]) ? soundLoop : soundPlay, self, other, {args[0]});
}

void action_end_sound(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler soundStop = Builtin("sound_stop");
    // As when playing, a missing sound is reported under the action's own wording and nothing is
    // stopped.
    if (!Sounds().Exists(Int(args[0]))) {
        ReportRuntimeError("Trying to stop non-existing sound.", false);
        return;
    }
    Call(soundStop, self, other, {args[0]});
}

// ---------------------------------------------------------------------------------
// Drawing

// The corners of a shape given to an action, in args[0..3]: relative to self when the
// action is.
struct Corners {
    // Holds final room positions, already in the form in which they are passed to the drawing
    // functions.
    RValue x1, y1, x2, y2;
};

Corners CornersOf(const CInstance* self, const RValue* args) {
    // Both corners are measured from self, not the second from the first: with self at (100, 50),
    // a relative 0, 0, 10, 20 gives (100, 50) to (110, 70).
    return {PointX(self, args[0]), PointY(self, args[1]), PointX(self, args[2]), PointY(self, args[3])};
}

// The drawing actions name their own message for a resource that does not exist.
bool SpriteToDraw(const RValue& sprite) {
    // Callers return at once on false, so nothing is drawn and the sprite can be looked up without
    // a null check on true.
    if (Sprites().Exists(Int(sprite))) return true;
    ReportRuntimeError("Trying to draw a non-existing sprite.", false);
    return false;
}

void action_draw_sprite(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawSprite = Builtin("draw_sprite");
    if (!SpriteToDraw(args[0])) return;
    // A negative number asks for the image the instance shows now. Its fraction is dropped, so an
    // image_index of 2.7 draws image 2.
    const double subimage = args[3].real() < 0 ? std::floor(self->image_index) : args[3].real();
    Call(drawSprite, self, other, {args[0], subimage, PointX(self, args[1]), PointY(self, args[2])});
}

void action_draw_background(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawBackground = Builtin("draw_background");
    static const BuiltinHandler drawTiled = Builtin("draw_background_tiled");
    if (!Backgrounds().Exists(Int(args[0]))) {
        ReportRuntimeError("Trying to draw a non-existing background.", false);
        return;
    }
    // The point is passed in both cases; for the tiled form it shifts the pattern.
    Call(Yes(args[3]) ? drawTiled : drawBackground, self, other,
         {args[0], PointX(self, args[1]), PointY(self, args[2])});
}

// A filled or outlined shape: `filled` below 0.5 draws the outline.
void DrawShape(BuiltinHandler draw, CInstance* self, CInstance* other, const RValue* args) {
    const Corners c = CornersOf(self, args);
    // The action asks whether to fill while the drawing function asks whether to outline, hence
    // the negation.
    Call(draw, self, other, {c.x1, c.y1, c.x2, c.y2, Answer(!Yes(args[4]))});
}

void action_draw_rectangle(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawRectangle = Builtin("draw_rectangle");
    DrawShape(drawRectangle, self, other, args);
}

void action_draw_ellipse(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawEllipse = Builtin("draw_ellipse");
    DrawShape(drawEllipse, self, other, args);
}

// Gradients are filled rectangles with a colour per corner (left to right for the
// horizontal one, top to bottom for the vertical one).
void DrawGradient(CInstance* self, CInstance* other, const RValue* args, bool horizontal) {
    static const BuiltinHandler drawRectangleColor = Builtin("draw_rectangle_color");
    const Corners c = CornersOf(self, args);
    // The action gives two colours, which are spread over the four corners below.
    const RValue &c1 = args[4], &c2 = args[5];
    // The colours go round the rectangle from the top left corner. Horizontal gives c1, c2, c2,
    // c1, so the left side has c1; vertical gives c1, c1, c2, c2, so the top has it. The last
    // value asks for a filled shape, not an outline.
    Call(drawRectangleColor, self, other,
         {c.x1, c.y1, c.x2, c.y2, c1, horizontal ? c2 : c1, c2, horizontal ? c1 : c2, Answer(false)});
}

void action_draw_gradient_hor(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    DrawGradient(self, other, args, true);
}

void action_draw_gradient_vert(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    DrawGradient(self, other, args, false);
}

void action_draw_ellipse_gradient(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawEllipseColor = Builtin("draw_ellipse_color");
    const Corners c = CornersOf(self, args);
    // The last value asks for a filled ellipse, as with the gradients above.
    Call(drawEllipseColor, self, other, {c.x1, c.y1, c.x2, c.y2, args[4], args[5], Answer(false)});
}

void action_draw_line(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawLine = Builtin("draw_line");
    const Corners c = CornersOf(self, args);
    Call(drawLine, self, other, {c.x1, c.y1, c.x2, c.y2});
}

void action_draw_arrow(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawArrow = Builtin("draw_arrow");
    const Corners c = CornersOf(self, args);
    // The fifth argument is a size, not a position, so it stays as given even when the action is
    // relative.
    Call(drawArrow, self, other, {c.x1, c.y1, c.x2, c.y2, args[4]});
}

void action_color(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawSetColor = Builtin("draw_set_color");
    Call(drawSetColor, self, other, {args[0]});
}

void action_draw_life_images(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawSprite = Builtin("draw_sprite");
    // Must come first: the width below is read through the sprite's pointer without another check.
    if (!SpriteToDraw(args[2])) return;
    const double x = PointX(self, args[0]), y = PointY(self, args[1]);
    const double width = Sprites().Get(Int(args[2]))->Width();
    // Copies that would start beyond the room's right edge are never seen; a huge number
    // of lives must not stall the step.
    const CRoomState* room = CurrentRoom();
    // Without a room the limit is 0, so copies starting at a positive x are not drawn.
    const double right = room ? room->settings.width : 0;
    for (int32_t i = 0; i < GameState().lives; ++i) {
        // Worked out from the index and not by adding up: with x 10 and a width of 32 the copies
        // start at 10, 42 and 74. No lives, or fewer than none, draw nothing.
        const double left = x + i * width;
        if (left > right) break;
        Call(drawSprite, self, other, {args[2], 0.0, left, y});
    }
}

// The colours of the health bar's menus (0xBBGGRR): black, grey, silver, white, maroon,
// green, olive, navy, purple, teal, red, lime, yellow, blue, fuchsia, aqua.
constexpr std::array<double, 16> kMenuColours{0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x008000,
                                              0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF, 0x00FF00,
                                              0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
constexpr double kRed = 0x0000FF, kLime = 0x00FF00, kBlack = 0x000000, kWhite = 0xFFFFFF;

// The back colour menu: 0 (or an entry the menu does not have) is no back; 1..16 the
// colours above.
bool BackColour(int32_t entry, double& colour) {
    // On false `colour` is left alone, so the caller's starting value remains.
    if (entry < 1 || entry > static_cast<int32_t>(kMenuColours.size())) return false;
    // Entries count from 1 and the array from 0: entry 1 is black at index 0, entry 16 the last
    // colour.
    colour = kMenuColours[static_cast<size_t>(entry - 1)];
    return true;
}

// The bar colour menu: 0 from red to green, 1 from black to white, 2..17 one colour of
// the list above; an entry the menu does not have is the first.
std::array<double, 2> BarColours(int32_t entry) {
    if (entry == 1) return {kBlack, kWhite};
    if (entry >= 2 && entry < static_cast<int32_t>(kMenuColours.size()) + 2) {
        // Two entries stand before the list, so the same colour is one number higher than in the
        // back menu: red, at index 10, is entry 12 here and 11 there.
        const double colour = kMenuColours[static_cast<size_t>(entry - 2)];
        // Equal ends make the bar one colour whatever the health.
        return {colour, colour};
    }
    return {kRed, kLime};
}

void action_draw_health(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawHealthbar = Builtin("draw_healthbar");
    const Corners c = CornersOf(self, args);
    // The drawing function needs some back colour even when none is to be shown; black fills the
    // place and showBack then tells it to leave the back out.
    double back = kBlack;
    const bool showBack = BackColour(Int(args[4]), back);
    const std::array<double, 2> bar = BarColours(Int(args[5]));
    constexpr double kFromTheLeft = 0;
    // The amount comes from the game's health, not from an argument, and it is passed without
    // being limited here.
    Call(drawHealthbar, self, other,
         {c.x1, c.y1, c.x2, c.y2, GameState().health, back, bar[0], bar[1], kFromTheLeft, Answer(showBack),
          Answer(true)});
}

// ---------------------------------------------------------------------------------
// Text

void DrawTextAt(CInstance* self, CInstance* other, const RValue& x, const RValue& y, const RValue& text) {
    static const BuiltinHandler drawText = Builtin("draw_text");
    // All plain text of the actions is drawn here, so the relative flag is applied to its position
    // in this one place.
    Call(drawText, self, other, {PointX(self, x), PointY(self, y), text});
}

void action_draw_text(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    // The action names the text first and the point after it; the helper wants them the other way
    // round.
    DrawTextAt(self, other, args[1], args[2], args[0]);
}

void action_draw_text_transformed(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawTextTransformed = Builtin("draw_text_transformed");
    // Only the point can be relative. The last three arguments are passed on as given.
    Call(drawTextTransformed, self, other,
         {PointX(self, args[1]), PointY(self, args[2]), args[0], args[3], args[4], args[5]});
}

void action_font(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    static const BuiltinHandler drawSetFont = Builtin("draw_set_font"), drawSetHalign = Builtin("draw_set_halign");
    // One action covers two drawing settings, so two built-in functions are called. Both settings
    // remain for later drawing, whichever action does it.
    Call(drawSetFont, self, other, {args[0]});
    Call(drawSetHalign, self, other, {args[1]});
}

// The caption, then the value as a whole number.
void DrawCaptioned(CInstance* self, CInstance* other, const RValue* args, int32_t value) {
    // Joined into one text, so that the number follows the caption whatever its width: the caption
    // "Score: " with 120 is drawn as "Score: 120". ValueText lets the caption be a number as well.
    DrawTextAt(self, other, args[0], args[1], RValue(ValueText(args[2]) + std::to_string(value)));
}

void action_draw_score(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    DrawCaptioned(self, other, args, GameState().score);
}

void action_draw_life(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    DrawCaptioned(self, other, args, GameState().lives);
}

// Drawn text already shows a string unchanged, a whole real as an integer and any
// other with two decimals.
void action_draw_variable(CInstance* self, CInstance* other, int, RValue* args, RValue&) {
    // Draws the value alone, without a caption, so its type decides how it looks.
    DrawTextAt(self, other, args[1], args[2], args[0]);
}

// Entries of old games that no longer do anything.
void ObsoleteAction(CInstance*, CInstance*, int, RValue*, RValue&) {}

// Each entry holds the name used by games, the handler and the number of arguments. Handlers index
// `args` without looking at the count they are given, so the number here must cover the highest
// index the handler uses: action_splash_settings reads args[4] and therefore has 5. The obsolete
// entries take any number, so old calls are still accepted whatever they pass.
const FunctionDef kActionFunctions[] = {
    {"action_path_old", ObsoleteAction, kAnyArgumentCount},
    {"action_draw_font", ObsoleteAction, kAnyArgumentCount},
    {"action_draw_font_old", ObsoleteAction, kAnyArgumentCount},
    {"action_fill_color", ObsoleteAction, kAnyArgumentCount},
    {"action_line_color", ObsoleteAction, kAnyArgumentCount},
    {"action_highscore", ObsoleteAction, kAnyArgumentCount},
    {"action_move", action_move, 2},
    {"action_set_motion", action_set_motion, 2},
    {"action_set_hspeed", action_set_hspeed, 1},
    {"action_set_vspeed", action_set_vspeed, 1},
    {"action_set_gravity", action_set_gravity, 2},
    {"action_set_friction", action_set_friction, 1},
    {"action_move_point", action_move_point, 3},
    {"action_move_to", action_move_to, 2},
    {"action_move_start", action_move_start, 0},
    {"action_snap", action_snap, 2},
    {"action_wrap", action_wrap, 1},
    {"action_reverse_xdir", action_reverse_xdir, 0},
    {"action_reverse_ydir", action_reverse_ydir, 0},
    {"action_path_end", action_path_end, 0},
    {"action_path_position", action_path_position, 1},
    {"action_path_speed", action_path_speed, 1},
    {"action_create_object", action_create_object, 3},
    {"action_create_object_motion", action_create_object_motion, 5},
    {"action_create_object_random", action_create_object_random, 6},
    {"action_change_object", action_change_object, 2},
    {"action_kill_object", action_kill_object, 0},
    {"action_set_sprite", action_set_sprite, 2},
    {"action_sprite_set", action_sprite_set, 3},
    {"action_sprite_transform", action_sprite_transform, 4},
    {"action_sprite_color", action_sprite_color, 2},
    {"action_if_number", action_if_number, 3},
    {"action_if", action_if, 1},
    {"action_if_variable", action_if_variable, 3},
    {"action_if_score", action_if_score, 2},
    {"action_if_life", action_if_life, 2},
    {"action_if_health", action_if_health, 2},
    {"action_if_dice", action_if_dice, 1},
    {"action_if_aligned", action_if_aligned, 2},
    {"action_if_previous_room", action_if_previous_room, 0},
    {"action_if_next_room", action_if_next_room, 0},
    {"action_another_room", action_another_room, 2},
    {"action_current_room", action_current_room, 1},
    {"action_previous_room", action_previous_room, 1},
    {"action_next_room", action_next_room, 1},
    {"action_end_game", action_end_game, 0},
    {"action_restart_game", action_restart_game, 0},
    {"action_save_game", action_save_game, 1},
    {"action_load_game", action_load_game, 1},
    {"action_set_alarm", action_set_alarm, 2},
    {"action_sleep", action_sleep, 2},
    {"action_set_timeline", action_set_timeline, 2},
    {"action_timeline_set", action_timeline_set, 4},
    {"action_timeline_start", action_timeline_start, 0},
    {"action_timeline_pause", action_timeline_pause, 0},
    {"action_timeline_stop", action_timeline_stop, 0},
    {"action_set_timeline_position", action_set_timeline_position, 1},
    {"action_set_timeline_speed", action_set_timeline_speed, 1},
    {"action_execute_script", action_execute_script, 6},
    {"action_inherited", action_inherited, 0},
    {"action_set_score", action_set_score, 1},
    {"action_set_life", action_set_life, 1},
    {"action_set_health", action_set_health, 1},
    {"action_move_random", action_move_random, 2},
    {"action_move_contact", action_move_contact, 3},
    {"action_bounce", action_bounce, 2},
    {"action_path", action_path, 4},
    {"action_linear_step", action_linear_step, 4},
    {"action_potential_step", action_potential_step, 4},
    {"action_kill_position", action_kill_position, 2},
    {"action_if_empty", action_if_empty, 3},
    {"action_if_collision", action_if_collision, 3},
    {"action_if_object", action_if_object, 3},
    {"action_if_sound", action_if_sound, 1},
    {"action_sound", action_sound, 2},
    {"action_end_sound", action_end_sound, 1},
    {"action_replace_sound", action_replace_sound, 2},
    {"action_replace_sprite", action_replace_sprite, 3},
    {"action_replace_background", action_replace_background, 2},
    {"action_cd_play", action_cd_play, 2},
    {"action_cd_stop", action_cd_stop, 0},
    {"action_cd_pause", action_cd_pause, 0},
    {"action_cd_resume", action_cd_resume, 0},
    {"action_cd_present", action_cd_present, 0},
    {"action_cd_playing", action_cd_playing, 0},
    {"action_draw_sprite", action_draw_sprite, 4},
    {"action_draw_background", action_draw_background, 4},
    {"action_draw_rectangle", action_draw_rectangle, 5},
    {"action_draw_ellipse", action_draw_ellipse, 5},
    {"action_draw_gradient_hor", action_draw_gradient_hor, 6},
    {"action_draw_gradient_vert", action_draw_gradient_vert, 6},
    {"action_draw_ellipse_gradient", action_draw_ellipse_gradient, 6},
    {"action_draw_line", action_draw_line, 4},
    {"action_draw_arrow", action_draw_arrow, 5},
    {"action_color", action_color, 1},
    {"action_draw_life_images", action_draw_life_images, 3},
    {"action_draw_health", action_draw_health, 6},
    {"action_set_caption", action_set_caption, 6},
    {"action_set_cursor", action_set_cursor, 2},
    {"action_fullscreen", action_fullscreen, 1},
    {"action_snapshot", action_snapshot, 1},
    {"action_webpage", action_webpage, 1},
    {"action_draw_text", action_draw_text, 3},
    {"action_draw_text_transformed", action_draw_text_transformed, 6},
    {"action_font", action_font, 2},
    {"action_draw_score", action_draw_score, 3},
    {"action_draw_life", action_draw_life, 3},
    {"action_draw_variable", action_draw_variable, 3},
    {"action_message", action_message, 1},
    {"action_if_question", action_if_question, 1},
    {"action_show_info", action_show_info, 0},
    {"action_show_video", action_show_video, 3},
    {"action_splash_video", action_splash_video, 2},
    {"action_splash_text", action_splash_text, 1},
    {"action_splash_image", action_splash_image, 1},
    {"action_splash_web", action_splash_web, 2},
    {"action_splash_settings", action_splash_settings, 5},
    {"action_highscore_show", action_highscore_show, 5},
    {"action_highscore_clear", action_highscore_clear, 0},
    {"action_if_mouse", action_if_mouse, 1},
};
}  // namespace

// The span refers to a constant array that lasts as long as the program, so it can be kept.
std::span<const FunctionDef> ActionFunctions() { return kActionFunctions; }

}  // namespace quillon
