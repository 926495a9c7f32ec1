// 3D placement: distance, direction and cone change what the listener at the origin
// hears from a 3D sound; sounds of the other kinds ignore it.
#include <gtest/gtest.h>

#include <cmath>

#include "library/Builtin_Call.h"
#include "sound/Sound_DirectX.h"
#include "sound/Sound_Fixture.h"

namespace quillon::test {
namespace {

constexpr double kAmplitude = 0.25;

using Sound3D = SoundTest;

TEST_F(Sound3D, DistanceAndSideDecideTheLevelOfEachChannel) {
    const double snd = AddSound(kSound3D, SquareWav(2, kAmplitude));
    const struct {
        double x, z, mindist;
        double left, right;
    } cases[] = {
        // Inverse distance beyond the minimum distance; hard right and hard left.
        {10, 0, 1, 0, 0.1},
        {-4, 0, 1, 0.25, 0},
        {10, 0, 5, 0, 0.5},
        // Inside the minimum distance: full volume.
        {3, 0, 5, 0, 1},
    };
    Call("sound_loop", {snd});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Call("sound_3d_set_sound_distance", {snd, c.mindist, 1000.0});
        Call("sound_3d_set_sound_position", {snd, c.x, 0.0, c.z});
        Mix(1);
        const std::vector<float> mix = Mix(20);
        EXPECT_NEAR(Level(mix, 0), kAmplitude * c.left, 0.002);
        EXPECT_NEAR(Level(mix, 1), kAmplitude * c.right, 0.002);
    }
}

TEST_F(Sound3D, MaximumDistanceStopsTheFall) {
    const double snd = AddSound(kSound3D, SquareWav(2, kAmplitude));
    Call("sound_3d_set_sound_distance", {snd, 1.0, 4.0});
    Call("sound_3d_set_sound_position", {snd, 100.0, 0.0, 0.0});
    Call("sound_play", {snd});
    Mix(1);
    EXPECT_NEAR(Level(Mix(20), 1), kAmplitude / 4, 0.002);
}

TEST_F(Sound3D, OutsideTheConeTheOutsideVolumeHolds) {
    const double snd = AddSound(kSound3D, SquareWav(2, kAmplitude));
    Call("sound_3d_set_sound_position", {snd, 2.0, 0.0, 0.0});
    // Facing away from the listener, with a narrow cone: the listener is outside it.
    Call("sound_3d_set_sound_cone", {snd, 1.0, 0.0, 0.0, 30.0, 60.0, 0.8});
    Call("sound_play", {snd});
    Mix(1);
    EXPECT_NEAR(Level(Mix(20), 1), kAmplitude / 2 * std::pow(10, -2000.0 / 2000), 0.001);
    // Facing the listener: inside.
    Call("sound_3d_set_sound_cone", {snd, -1.0, 0.0, 0.0, 30.0, 60.0, 0.8});
    Mix(1);
    EXPECT_NEAR(Level(Mix(20), 1), kAmplitude / 2, 0.002);
}

TEST_F(Sound3D, NormalSoundsIgnoreIt) {
    const double snd = AddSound(kSoundNormal, SquareWav(2, kAmplitude));
    Call("sound_loop", {snd});
    Call("sound_3d_set_sound_position", {snd, 10.0, 0.0, 0.0});
    Call("sound_3d_set_sound_distance", {snd, 0.5, 1.0});
    Call("sound_3d_set_sound_cone", {snd, 1.0, 0.0, 0.0, 10.0, 20.0, 0.0});
    Mix(1);
    const std::vector<float> mix = Mix(20);
    EXPECT_NEAR(Level(mix, 0), kAmplitude, 0.002);
    EXPECT_NEAR(Level(mix, 1), kAmplitude, 0.002);
}

}  // namespace
}  // namespace quillon::test
