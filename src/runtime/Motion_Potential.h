// Instances on paths and the step planners: following a path resource in the motion
// phase, straight-line stepping towards a goal, potential-field stepping that steers
// around obstacles, and paths built from either.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

class CInstance;

// Potential-field settings (mp_potential_settings).
struct PotentialSettings {
    double maxrot = 30;   // most degrees turned per step
    double rotstep = 10;  // degrees between the directions tried
    double ahead = 3;     // look-ahead, in steps
    bool onspot = false;  // turn on the spot when blocked
};

// One step along the instance's path (motion phase and the solid rule); true when the
// path's end was reached in this step.
bool PathStep(CInstance* instance);

// path_start, path_end, mp_linear_step, mp_linear_step_object, mp_potential_step,
// mp_potential_step_object, mp_potential_settings, mp_linear_path,
// mp_linear_path_object, mp_potential_path, mp_potential_path_object.
std::span<const FunctionDef> PathFunctions();

}  // namespace quillon
