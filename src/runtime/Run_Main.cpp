/*
 * Runs the game step by step until it ends or is paused. RunGame calls DoStep, waits out the rest
 * of the step's time, presents the frame and lets HandlePendingChange carry out a room change,
 * restart, load or end. RequestChange only records such a wish; DoStep looks for it between phases
 * and leaves early, so later phases do not run in a room about to be left. The order of the phases
 * in DoStep is the order in which a game sees its events, so moving one changes how games behave.
 */
#include "runtime/Run_Main.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Variable_BuiltIn.h"
#include "debug/Code_Error.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "resources/Event_Class.h"
#include "resources/Object_Class.h"
#include "resources/Object_Main.h"
#include "resources/Sprite_Main.h"
#include "resources/TimeLine_Main.h"
#include "resources/Trigger_Main.h"
#include "runner/Help_Main.h"
#include "runner/Option_Main.h"
#include "runner/Runner_Splash.h"
#include "runtime/Event_Main.h"
#include "graphics/Graphics_D3D.h"
#include "runtime/IO_Main.h"
#include "runtime/Instance_Class.h"
#include "runtime/Motion_Potential.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Handle_Collision.h"
#include "sound/Sound_DirectX.h"

namespace quillon {

namespace {
constexpr int64_t kMicroseconds = 1000000;

// Other-event numbers of the step.
constexpr int32_t kOutside = 0, kBoundary = 1, kAnimationEnd = 7, kEndOfPath = 8, kOutsideView = 40,
                  kBoundaryView = 50;
// Compared with a trigger's moment. StepPhase takes the step event's number separately, though the
// two agree in DoStep's calls.
constexpr int32_t kStepNormal = 0, kStepBegin = 1, kStepEnd = 2;

void RunTriggers(int32_t moment) {
    for (int32_t t = 0; t < Triggers().Count(); ++t) {
        const CTrigger* trigger = Triggers().Get(t);
        const CCode* condition = TriggerCondition(t);
        if (!trigger || !condition || trigger->moment != moment) continue;
        // The condition is evaluated anew for each instance visited, so in one step it can hold
        // for one and fail for another.
        ForEachInTable(ev_trigger, t, [&](CInstance* instance) {
            RValue result;
            if (!ExecuteCodeValue(instance, instance, *condition, result)) {
                // The error text is copied before the flag is cleared. The return leaves only the
                // lambda, so a failed condition counts as not met and the next instance still gets
                // its turn.
                const std::string message = "ERROR in trigger " + trigger->name + "\r\n" + Errors().text;
                ClearErrorFlag();
                ShowError(message, false);
                return;
            }
            if (!result.isString() && result.real() >= 0.5) PerformEvent(instance, instance, ev_trigger, t);
        });
    }
}

// The triggers of the moment, then the step event of that number.
void StepPhase(int32_t moment, int32_t number) {
    RunTriggers(moment);
    DispatchTableEvent(ev_step, number);
}

void RunMoment(CInstance* instance, int32_t timeLine, const CTimeLine::Moment& moment) {
    // Tested before each moment, because the actions of the one before may have asked for a
    // change; the remaining moments are then skipped, though the position has already moved.
    if (!ChangePending()) RunEventActions(moment.event, instance, instance, timeLine, kTimeLineEventType, moment.step);
}

void AdvanceTimeLine(CInstance* instance) {
    const int32_t index = instance->timeline_index;
    const CTimeLine* timeLine = TimeLines().Get(index);
    const double speed = instance->timeline_speed;
    if (!timeLine || timeLine->moments.empty() || !instance->timeline_running || speed == 0) return;
    const int32_t lastTime = timeLine->moments.back().step;
    if (speed > 0) {
        // The two lookups enclose the moments passed, a included and b not. With moments at 0, 5
        // and 10, going from 4 to 6 runs just the one at 5. The position moves first, so the
        // actions see the new value.
        const int32_t a = timeLine->FirstMomentFrom(instance->timeline_position);
        instance->timeline_position += speed;
        const int32_t b = timeLine->FirstMomentFrom(instance->timeline_position);
        for (int32_t m = a; m < b; ++m) RunMoment(instance, index, timeLine->moments[static_cast<size_t>(m)]);
        // Position and loop flag are read again, so changes made by the actions count. The wrap
        // goes to 0 and drops the excess: with the last moment at 10 and speed 3, 9 becomes 12 and
        // then 0, not 2.
        if (instance->timeline_position > lastTime && instance->timeline_loop) instance->timeline_position = 0;
    } else {
        const int32_t a = timeLine->LastMomentUpTo(instance->timeline_position);
        instance->timeline_position += speed;
        const int32_t b = timeLine->LastMomentUpTo(instance->timeline_position);
        // The mirror image for negative speed: from a down to, but not including, b.
        for (int32_t m = a; m > b; --m) RunMoment(instance, index, timeLine->moments[static_cast<size_t>(m)]);
        if (instance->timeline_position < 0 && instance->timeline_loop) instance->timeline_position = lastTime;
    }
}

void RunAlarms() {
    for (int32_t i = 0; i < kAlarmCount; ++i) {
        ForEachInTable(ev_alarm, i, [i](CInstance* instance) {
            int32_t& alarm = instance->alarm[static_cast<size_t>(i)];
            // A negative alarm is off. One set to 3 fires on the third pass; one at 0 drops to -1
            // without firing, which is how a fired alarm comes to rest unless its event sets it
            // again.
            if (alarm < 0) return;
            if (--alarm == 0) PerformEvent(instance, instance, ev_alarm, i);
        });
    }
}

void ApplyFriction(CInstance* instance) {
    if (instance->friction == 0) return;
    const double speed = instance->speed;
    // Friction pulls towards zero from either side. When it would carry the speed past zero, the
    // speed becomes 0: 0.3 with friction 0.5 gives -0.2 and so stops.
    const double s = speed > 0 ? speed - instance->friction : speed + instance->friction;
    if ((speed > 0 && s < 0) || (speed < 0 && s > 0)) instance->SetSpeed(0);
    else if (speed != 0) instance->SetSpeed(s);
}

void Move(CInstance* instance) {
    ApplyFriction(instance);
    if (instance->gravity != 0) instance->AddMotion(instance->gravity_direction, instance->gravity);
    if (PathStep(instance)) PerformEvent(instance, instance, ev_other, kEndOfPath);
    // Comes last, so the position uses the speeds after friction, gravity and whatever the
    // end-of-path event did to them.
    instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
}

bool OutsideRect(const CInstance* i, double left, double top, double right, double bottom) {
    // Only a box wholly beyond an edge is outside; in a room 640 wide, bbox_left 640 is not yet,
    // 641 is. Without a box the instance's own point is tested.
    if (i->HasBox()) return i->bbox_right < left || i->bbox_left > right || i->bbox_bottom < top || i->bbox_top > bottom;
    return i->x < left || i->x > right || i->y < top || i->y > bottom;
}

bool CrossesRect(const CInstance* i, double left, double top, double right, double bottom) {
    // Also true for a box wholly outside, so such an instance gets both events. A point cannot
    // straddle an edge, so without a box the test is that of OutsideRect.
    if (i->HasBox()) return i->bbox_left < left || i->bbox_right > right || i->bbox_top < top || i->bbox_bottom > bottom;
    return OutsideRect(i, left, top, right, bottom);
}

void RunOutsideAndBoundary(const CRoom& room) {
    const double w = room.width, h = room.height;
    ForEachInTable(ev_other, kOutside, [&](CInstance* i) {
        if (OutsideRect(i, 0, 0, w, h)) PerformEvent(i, i, ev_other, kOutside);
    });
    ForEachInTable(ev_other, kBoundary, [&](CInstance* i) {
        if (CrossesRect(i, 0, 0, w, h)) PerformEvent(i, i, ev_other, kBoundary);
    });
    if (!room.views_enabled) return;
    // The outside events of all visible views come before the first boundary event of a view.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t v = 0; v < kRoomViewCount; ++v) {
            const CView& view = room.views[static_cast<size_t>(v)];
            if (!view.visible) continue;
            const double left = view.view_x, top = view.view_y;
            const double right = left + view.view_width, bottom = top + view.view_height;
            // The view's index is added to the base number, so view 2 uses events 42 and 52.
            const int32_t number = (pass == 0 ? kOutsideView : kBoundaryView) + v;
            ForEachInTable(ev_other, number, [&](CInstance* i) {
                const bool hit = pass == 0 ? OutsideRect(i, left, top, right, bottom)
                                           : CrossesRect(i, left, top, right, bottom);
                if (hit) PerformEvent(i, i, ev_other, number);
            });
        }
    }
}

void Animate(CInstance* instance) {
    const CSprite* sprite = Sprites().Get(instance->sprite_index);
    const double count = sprite ? sprite->SubimageCount() : 0;
    instance->image_index += instance->image_speed;
    // The count is subtracted rather than the index reset, which keeps the fraction: with 4
    // sub-images, 3.75 + 0.5 becomes 0.25. The event then sees the index already wrapped.
    if (std::floor(instance->image_index) >= count) {
        instance->image_index -= count;
        PerformEvent(instance, instance, ev_other, kAnimationEnd);
    }
}

void MoveBackgrounds(CRoom& room) {
    for (CBack& layer : room.backgrounds) {
        layer.x += layer.hspeed;
        layer.y += layer.vspeed;
    }
}

std::chrono::steady_clock::time_point& ClockStart() {
    static std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}
}  // namespace

RunControl& Control() {
    static RunControl control;
    return control;
}

// A second request before the change is carried out replaces the first.
void RequestChange(int32_t change) { Control().pending = change; }

namespace {
ErrorPolicy GamePolicy() {
    const GameSettings& settings = Settings();
    return ErrorPolicy{settings.display_errors, settings.write_errors, settings.abort_on_error};
}

std::string EventHeader(bool fatal) {
    const RGameState& state = GameState();
    std::string header = std::string(fatal ? "FATAL " : "") + "ERROR in\r\naction number " +
                         std::to_string(state.event_action + 1) + "\r\n";
    // For time lines the same fields hold other things, as RunMoment passes them: the number is
    // the time step and the object is the time line's index.
    if (state.event_type == kTimeLineEventType) {
        header += "at time step " + std::to_string(state.event_number) + "\r\nof time line " +
                  TimeLines().GetName(state.event_object);
    } else {
        header += "of " + EventName(state.event_type, state.event_number) + "\r\nfor object " +
                  Objects().GetName(state.event_object);
    }
    return header + ":\r\n\r\n";
}

// The game does not stop on the spot; HandlePendingChange ends it once the step has returned.
void EndAfterError() { RequestChange(kChangeEndAfterError); }
}  // namespace

void InstallErrorSink() { SetErrorSink(ErrorSink{GamePolicy, EventHeader, EndAfterError}); }

void DoStep() {
    BeginInputStep();
    // The runner's windows that the game does not wait for run on beside it.
    UpdateSplash();
    UpdateGameInformation();
    if (!CurrentRoom() || StepFrozen()) return;
    // F6 may load another game state here, rooms and all.
    HandleRunnerKeys();
    // Fetched after the runner's keys, since a pointer taken before a load could belong to a room
    // that is gone.
    CRoomState* room = CurrentRoom();
    if (!room) return;
    if (!InputState().active) ClearInput();
    // Recorded before any event runs, so the previous values are those from the start of the step.
    for (CInstance* instance : RoomInstances()) {
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        instance->path_positionprevious = instance->path_position;
    }
    StepPhase(kStepBegin, 1);
    // Leaving here or at a later check also skips the purge, drawing, animation and the step
    // count.
    if (ChangePending()) return;
    ForEachInstance(AdvanceTimeLine);
    if (ChangePending()) return;
    RunAlarms();
    if (ChangePending()) return;
    KeyboardPhase();
    if (ChangePending()) return;
    JoystickPhase();
    if (ChangePending()) return;
    MousePhase();
    if (ChangePending()) return;
    StepPhase(kStepNormal, 0);
    if (ChangePending()) return;
    // All instances move before the boundary and collision tests, so these compare the new
    // positions.
    ForEachInstance(Move);
    RunOutsideAndBoundary(room->settings);
    if (ChangePending()) return;
    CollisionPhase();
    if (ChangePending()) return;
    StepPhase(kStepEnd, 2);
    if (ChangePending()) return;
    // Done only after the event phases have finished walking the lists.
    room->lists.PurgeDestroyed();
    if (Control().automatic_draw) DrawScreen();
    MoveBackgrounds(room->settings);
    // Runs after drawing, so the screen shows the sub-image the step's events worked with.
    ForEachInstance(Animate);
    ++Control().step_count;
    ClearInputChanges();
}

bool HandlePendingChange() {
    RunControl& control = Control();
    // A fatal error ends the game even when entering a room has cleared the change it
    // asked for.
    if (Errors().aborting) return false;
    switch (control.pending) {
        case kNoChange: return true;
        case kChangeEndGame:
        case kChangeEndAfterError: return false;
        case kChangeRestart:
            EndGame();
            StartGame();
            return true;
        case kChangeLoad: PerformPendingLoad(); return true;
        // Any value other than the named ones is taken as a room number, so those constants must
        // not coincide with a room's.
        default: GotoRoom(control.pending); return true;
    }
}

int64_t LoopClock() {
    const auto elapsed = std::chrono::steady_clock::now() - ClockStart();
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

void Wait(int64_t microseconds) {
    if (microseconds <= 0) return;
    const int64_t start = LoopClock();
    // A sleep may last too long, so it stops at least a millisecond short and the loop below
    // yields through the rest. 16666 microseconds sleep for 15 milliseconds.
    if (microseconds >= 2000) std::this_thread::sleep_for(std::chrono::milliseconds((microseconds - 1000) / 1000));
    ProcessMessages();
    for (;;) {
        const int64_t now = LoopClock();
        // The second test ends the wait if the clock reads earlier than the start.
        if (now >= start + microseconds || now < start) return;
        std::this_thread::yield();
    }
}

void RunGame() {
    RunControl& control = Control();
    // A paused game still counts as running, so calling this again resumes it without StartGame.
    if (!control.running) {
        control.running = true;
        StartGame();
    }
    control.paused = false;
    RGameState& state = GameState();
    const bool paced = platform::ActiveBackend().paced;
    int64_t stepsRun = 0;
    if (!HandlePendingChange()) control.running = false;
    int64_t last = LoopClock();
    int64_t secondStart = last;
    int32_t count = 0;
    state.fps = 0;
    ProcessMessages();
    while (control.running && !control.paused) {
        try {
            DoStep();
        } catch (const std::exception&) {
            // A step that fails unexpectedly is dropped; the game goes on.
        }
        UpdateSound();
        ++stepsRun;
        if (control.max_steps && stepsRun >= *control.max_steps) RequestChange(kChangeEndGame);
        if (platform::StopRequested()) RequestChange(kChangeEndGame);
        const int64_t now = LoopClock();
        if (now < last) last = now;
        CRoomState* room = CurrentRoom();
        // The speed is the divisor below, so anything under 1 is raised in the room itself.
        if (room && room->settings.speed < 1) room->settings.speed = 1;
        const int64_t period = kMicroseconds / (room ? room->settings.speed : 30);
        // Only what is left of the period is waited: at speed 60 it is 16666, so after 5000 spent
        // 11666 remain. A late step waits 0.
        const int64_t wait = paced ? std::clamp<int64_t>(period - (now - last), 0, kMicroseconds) : 0;
        Wait(wait);
        // The planned end, not the measured one, so any overrun of Wait shortens the next wait.
        last = now + wait;
        secondStart = std::min(secondStart, last);
        // True when the clock enters a new whole second; fps becomes the steps counted since the
        // last such change.
        if (last / kMicroseconds > secondStart / kMicroseconds) {
            state.fps = count;
            count = 0;
            secondStart = last;
        }
        ++count;
        if (!ChangePending() && control.automatic_draw) PresentFrame();
        if (!HandlePendingChange()) control.running = false;
        ProcessMessages();
    }
    // A pause leaves the loop with running still true, so the game is kept for the next call.
    if (!control.running) EndGame();
}

namespace {
const VariableDef kLoopVariables[] = {
    {"fps", GetGame<&RGameState::fps>, nullptr},
    {"event_type", GetGame<&RGameState::event_type>, nullptr},
    {"event_number", GetGame<&RGameState::event_number>, nullptr},
    {"event_object", GetGame<&RGameState::event_object>, nullptr},
    {"event_action", GetGame<&RGameState::event_action>, nullptr},
};
}  // namespace

std::span<const VariableDef> LoopVariables() { return kLoopVariables; }

}  // namespace quillon
