// Miscellaneous built-in functions: debug messages, the program's priority, the clipboard,
// and dates and times.
//
// Dates are reals: the whole part counts days from 30 December 1899 (day 0), the fraction
// is the time of day; before day 0 the fraction is taken away from the date. The calendar
// is the proleptic Gregorian one for the years 1 to 9999.
#pragma once

#include <span>

#include "code/Code_Function.h"

namespace quillon {

std::span<const FunctionDef> MiscFunctionTable();

}  // namespace quillon
