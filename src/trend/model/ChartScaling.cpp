#include "trend/model/ChartScaling.h"

#include <cmath>

namespace chartscale {

namespace {

constexpr double kTolerance = 1e-9;

// A step as a ratio, so that its multiples are the nearest doubles to the
// decimal numbers they stand for (3 / 10 rather than 3 * 0.1).
struct Ratio {
    double numerator;
    double denominator;
    double times(double k) const { return k * numerator / denominator; }
    double of(double v) const { return v * denominator / numerator; }
};

Ratio ratio(double range) {
    if (range < 1)
        return {1, 10};
    if (range < 10)
        return {1, 1};
    if (range < 50)
        return {5, 1};
    if (range < 500)
        return {10, 1};
    if (range < 1000)
        return {50, 1};
    return {100, 1};
}

// The number of steps in v when v is a multiple, within the tolerance.
bool multiple(double steps, double& whole) {
    whole = std::round(steps);
    return std::abs(steps - whole) <= kTolerance;
}

}  // namespace

double Step(double range) {
    const Ratio r = ratio(range);
    return r.numerator / r.denominator;
}

double RoundDown(double v, double lo, double hi) {
    if (v == 0)
        return 0;
    const Ratio step = ratio(hi - lo);
    const double steps = step.of(v);
    double whole = 0;
    const bool onStep = multiple(steps, whole);
    if (v > 0) {
        const double below = onStep ? whole - 1 : std::floor(steps);
        return below > 0 ? step.times(below) : 0.0;
    }
    return step.times(onStep ? whole : std::floor(steps));
}

double RoundUp(double v, double lo, double hi) {
    if (v <= 0)
        return 0;
    const Ratio step = ratio(hi - lo);
    const double steps = step.of(v);
    double whole = 0;
    return step.times(multiple(steps, whole) ? whole : std::ceil(steps));
}

}  // namespace chartscale
