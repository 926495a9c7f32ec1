// The runner in a real window on an X server (Xvfb): keys that xdotool sends to the
// window reach the game, the pointer it moves is the game's mouse, the runner's own
// message boxes and high-score window take their keys, and splashes close by their keys
// and clicks. Skipped where Xvfb or xdotool is
// missing (.ci/run installs both through packages.txt).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Run_Program.h"

namespace quillon {
namespace {

// Starts Xvfb on a free display for the rest of the script, with the runner's
// environment for it.
constexpr char kDisplay[] = R"(
set -e
dir=$1; runner=$2; game=$3
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for i in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$dir/display")
unset SDL_VIDEODRIVER
# On a real display SDL talks to D-Bus, whose library keeps a block past exit that a
# sanitizer build would report as the runner's leak; only that library is exempt.
echo 'leak:libdbus-1.so' >"$dir/leaks.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$dir/leaks.supp"
)";

// Plays the game, holds Right for half a second, taps Down, ends the game with Escape,
// and prints what the game printed. The step limit only guards against a game that
// never sees the keys.
constexpr char kArrowsSession[] = R"(
"$runner" --max-steps 3600 "$game" >"$dir/out" 2>/dev/null &
game_pid=$!
w=$(timeout 15 xdotool search --sync --onlyvisible --name '^Arrows$' | head -1)
xdotool windowfocus --sync "$w"
xdotool keydown --window "$w" Right
sleep 0.5
xdotool keyup --window "$w" Right
xdotool key --window "$w" Down
sleep 0.2
xdotool key --window "$w" Escape
wait $game_pid
cat "$dir/out"
)";

// The prompts example on Xvfb: its message box, its name prompt, its question and the
// high-score window's name entry, each answered with keys sent to the window that shows.
constexpr char kPromptSession[] = R"(
export XDG_DATA_HOME="$dir/data"
"$runner" --max-steps 600 "$game" >"$dir/out" 2>/dev/null &
game_pid=$!
# The next shown window of that name other than the one just answered.
next() {
  for i in $(seq 300); do
    for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      [ "$w" != "$2" ] && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
m1=$(next '^Prompts message$' none); xdotool windowfocus --sync "$m1"; xdotool key Return
m2=$(next '^Prompts message$' "$m1"); xdotool windowfocus --sync "$m2"; xdotool type Zed; xdotool key Return
m3=$(next '^Prompts message$' "$m2"); xdotool windowfocus --sync "$m3"; xdotool key Escape
t=$(next '^Top Ten Players$' none); xdotool windowfocus --sync "$t"; xdotool type Kim; xdotool key Return
wait $game_pid
cat "$dir/out"
)";

bool Installed(const std::string& program) {
    return test::RunProgram("/bin/sh", {"-c", "command -v " + program}).exit_status == 0;
}

// The project folder packed into a game in the scratch folder; empty, with the failure
// added, when quillon-pack refuses it.
std::string Pack(const test::ScratchFolder& folder, const std::filesystem::path& project) {
    const std::string game = (folder.path() / (project.filename().string() + ".exe")).string();
    const auto packed = test::RunProgram(QUILLON_PACK_PATH, {project.string(), "-o", game});
    EXPECT_EQ(packed.exit_status, 0) << packed.err;
    return packed.exit_status == 0 ? game : std::string();
}

// A project folder in the scratch folder holding only this manifest.
std::filesystem::path WriteProject(const test::ScratchFolder& folder, const std::string& name,
                                   const std::string& manifest) {
    const std::filesystem::path project = folder.path() / name;
    std::filesystem::create_directories(project);
    test::WriteFile(project / "game.json", std::vector<uint8_t>(manifest.begin(), manifest.end()));
    return project;
}

// The session script run against the game on a display of its own.
test::ProgramResult Session(const test::ScratchFolder& folder, const char* script, const std::string& game,
                            int seconds) {
    return test::RunProgram("/bin/sh", {"-c", std::string(kDisplay) + script, "session", folder.path().string(),
                                        QUILLON_RUNNER_PATH, game},
                            {}, seconds);
}

TEST(RealWindow, KeysSentToTheExampleGameMoveItsInstance) {
    if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    test::ScratchFolder folder;
    const std::string game = Pack(folder, std::string(QUILLON_EXAMPLES_DIR) + "/arrows");
    ASSERT_FALSE(game.empty());
    const auto run = Session(folder, kArrowsSession, game, 60);
    ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
    // Right, then Down, pressed in that order; the ball ends right of and below its start.
    EXPECT_NE(run.out.find("key 39\nkey 40\n"), std::string::npos) << run.out;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(run.out.substr(run.out.find("at ")).c_str(), "at %d %d", &x, &y), 2) << run.out;
    EXPECT_GT(x, 170);
    EXPECT_GT(y, 120);
}

// A text splash inside the game window, closed with Escape, then one in a window of its
// own, closed with a click; the game goes on after each and ends normally.
constexpr char kSplashSession[] = R"(
"$runner" --max-steps 3600 "$game" >"$dir/out" 2>/dev/null &
game_pid=$!
w=$(timeout 15 xdotool search --sync --onlyvisible --name '^Splash$' | head -1)
xdotool windowfocus --sync "$w"
sleep 1
xdotool key --window "$w" Escape
s=$(timeout 15 xdotool search --sync --onlyvisible --name '^Own window$' | head -1)
xdotool windowfocus --sync "$s"
sleep 1
xdotool mousemove --window "$s" 40 40 click 1
wait $game_pid
cat "$dir/out"
)";

TEST(RealWindow, SplashesCloseByEscapeInTheGameWindowAndByAClickInTheirOwn) {
    if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    test::ScratchFolder folder;
    const std::string text = (folder.path() / "intro.rtf").string();
    test::WriteFile(text, std::vector<uint8_t>{'{', '\\', 'r', 't', 'f', '1', ' ', 'H', 'i', '}'});
    // Each splash waits for the second the script lets pass before closing it.
    const std::string code = "step += 1; if (step == 3) { t = current_time; splash_show_text('" + text +
                             "', 0); show_debug_message('text closed ' + string(current_time - t > 900)); "
                             "splash_set_main(false); splash_set_caption('Own window'); t = current_time; "
                             "splash_show_text('" + text +
                             "', 0); show_debug_message('window closed ' + string(current_time - t > 900)); "
                             "game_end(); }";
    const std::string manifest = R"({ "game_id": 4243, "objects": [ { "name": "obj_intro", "events": [
        { "type": "create", "actions": [ { "code": "step = 0;" } ] },
        { "type": "step", "actions": [ { "code": ")" + code + R"(" } ] } ] } ],
      "rooms": [ { "name": "rm_intro", "caption": "Splash", "width": 320, "height": 240, "speed": 30,
        "instances": [ { "object": "obj_intro", "x": 0, "y": 0 } ] } ],
      "room_order": ["rm_intro"] })";
    const std::string game = Pack(folder, WriteProject(folder, "splash", manifest));
    ASSERT_FALSE(game.empty());
    const auto run = Session(folder, kSplashSession, game, 60);
    ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "text closed 1\nwindow closed 1\n");
}

// The pointer moved over the game window and A pressed; the window moved and made twice
// as large as the player would, the pointer moved and A pressed again; then Escape.
constexpr char kMouseSession[] = R"(
"$runner" --max-steps 3600 "$game" >"$dir/out" 2>/dev/null &
game_pid=$!
w=$(timeout 15 xdotool search --sync --onlyvisible --name '^Mouse$' | head -1)
xdotool windowfocus --sync "$w"
lines=0
for place in "50 30" "200 150"; do
  if [ $lines = 1 ]; then
    xdotool windowsize "$w" 640 480 windowmove "$w" 100 50
    sleep 0.3
  fi
  xdotool mousemove --window "$w" $place
  sleep 0.3
  xdotool key --window "$w" a
  # The pointer moves on once the game has printed where it was.
  lines=$((lines + 1))
  for i in $(seq 100); do [ $(wc -l <"$dir/out") -ge $lines ] && break; sleep 0.1; done
done
xdotool key --window "$w" Escape
wait $game_pid
cat "$dir/out"
)";

TEST(RealWindow, TheMouseFollowsThePointerAndTheWindowThePlayersMoveAndResize) {
    if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    test::ScratchFolder folder;
    // The region fills the window, whatever its size.
    const std::string manifest = R"({ "settings": { "allow_resize": true, "scaling": 0 },
      "objects": [ { "name": "obj_probe", "events": [ { "type": "keypress", "number": 65, "actions": [ { "code":
        "show_debug_message(string(mouse_x) + ' ' + string(mouse_y) + ' window ' + string(window_get_x()) + ' ' + string(window_get_y()) + ' ' + string(window_get_width()) + ' ' + string(window_get_height()));"
      } ] } ] } ],
      "rooms": [ { "name": "rm_probe", "caption": "Mouse", "width": 320, "height": 240, "speed": 30,
        "instances": [ { "object": "obj_probe", "x": 0, "y": 0 } ] } ] })";
    const std::string game = Pack(folder, WriteProject(folder, "mouse", manifest));
    ASSERT_FALSE(game.empty());
    const auto run = Session(folder, kMouseSession, game, 60);
    ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
    // Centred on the 1024 x 768 screen at first; then where the player put it, with the
    // room stretched over it.
    EXPECT_EQ(run.out, "50 30 window 352 264 320 240\n100 75 window 100 50 640 480\n");
}

TEST(RealWindow, TheExampleGamesMessageBoxesAndNameEntryAnswerKeys) {
    if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    test::ScratchFolder folder;
    const std::string game = Pack(folder, std::string(QUILLON_EXAMPLES_DIR) + "/prompts");
    ASSERT_FALSE(game.empty());
    const auto run = Session(folder, kPromptSession, game, 120);
    ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
    // The prompt kept what was typed over its selected default; Escape answered the
    // question with No; the name typed in the table went to the new second place.
    EXPECT_EQ(run.out, "name Zed\nagain 0\nsecond Kim 300\n");
}

}  // namespace
}  // namespace quillon
