#pragma once
// Rounding the bounds of a Y axis to the step its range calls for. Whether a
// bound is a multiple of the step is decided with a tolerance of a billionth
// of the step, so that binary floating point does not misjudge decimal
// multiples (0.3 / 0.1 is 2.9999999999999996).

namespace chartscale {

// 0.1 below 1, 1 below 10, 5 below 50, 10 below 500, 50 below 1000, else 100.
double Step(double range);
// 0 for 0; above 0 the largest multiple of the step strictly below v, not
// below 0; below 0 the largest multiple at or below v. The step is that of
// hi - lo.
double RoundDown(double v, double lo, double hi);
// 0 at or below 0; else the smallest multiple of the step at or above v.
double RoundUp(double v, double lo, double hi);

}  // namespace chartscale
