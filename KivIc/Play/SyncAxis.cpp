/*
 * Implements the common time axis: the frame a time shows at a rate, a move of one whole step
 * counted from the origin, and an axis built from the documents' record ranges. FromSources fills
 * the range, rate and step that Clamp and StepFrom then read. An axis without a rate leaves every
 * time passed to Clamp or StepFrom unchanged.
 */
#include "KivIc/Play/SyncAxis.h"

#include <algorithm>
#include <cmath>

namespace {

// Kept within what a step count can hold, so a time far off the axis still ends sensibly.
constexpr double kMostSteps = 1e15;

// The steps from origin to a time, as a real number.
double StepsTo(double seconds, double origin, double step) {
    // For example seconds 2.0, origin 1.0 and step 0.04 give 25 steps; the clamp keeps the later
    // casts to long long within range.
    return std::clamp((seconds - origin) / step, -kMostSteps, kMostSteps);
}

} // namespace

long FrameAtTime(double seconds, double rate) {
    // A product that rounding leaves at 2.9999999999 still floors to frame 3 once the margin is
    // added.
    return static_cast<long>(std::floor(seconds * rate + kFrameMargin));
}

double SyncStep(double seconds, double origin, double begin, double end, double step, int direction,
                bool* pastEnd) {
    if (pastEnd != nullptr)
        *pastEnd = false;
    // The negated test also turns a NaN step away, since every comparison with NaN is false.
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(seconds) || !std::isfinite(origin))
        return seconds;
    // An inverted range collapses onto begin.
    end = std::max(begin, end);
    // A time between two whole steps (none that steps reach) goes to the neighbour in that direction.
    const double position = StepsTo(seconds, origin, step);
    long long index = 0;
    bool passed = false;
    if (direction > 0) {
        // Example: origin 1.0, step 0.04 and seconds 1.0799999999 give position 1.9999999999,
        // which the margin lifts to 2, so index 3 and the result is 1.12.
        index = static_cast<long long>(std::floor(position + kFrameMargin)) + 1;
        // The end's own step count gets the same margin, so a step that lands exactly on end does
        // not count as passing it.
        passed = index > static_cast<long long>(std::floor(StepsTo(end, origin, step) + kFrameMargin));
    } else {
        // Any direction not above zero steps backward: the mirror of the forward case with ceil.
        index = static_cast<long long>(std::ceil(position - kFrameMargin)) - 1;
        passed = index < static_cast<long long>(std::ceil(StepsTo(begin, origin, step) - kFrameMargin));
    }
    if (pastEnd != nullptr)
        *pastEnd = passed;
    if (passed)
        return direction > 0 ? end : begin;
    return origin + static_cast<double>(index) * step;
}

SyncAxis SyncAxis::FromSources(const std::vector<SyncSource>& sources) {
    SyncAxis axis;
    double begin = 0.0;
    double end = 0.0;
    for (const SyncSource& source : sources) {
        // A source without a positive rate is left out entirely, its range as well.
        if (source.rate <= 0)
            continue;
        const double rate = source.rate;
        const double first = source.recordBegin / rate;
        const double last = source.recordEnd / rate;
        // axis.rate stays 0 until the first rated source, which seeds the range.
        if (axis.rate == 0) {
            begin = first;
            end = last;
        } else {
            begin = std::min(begin, first);
            end = std::max(end, last);
        }
        // The fastest rate sets the step: sources at 25 and 50 give step 1/50 = 0.02.
        axis.rate = std::max(axis.rate, source.rate);
    }
    // With no rated source every field stays zero and IsValid is false.
    if (axis.rate == 0)
        return axis;
    axis.begin = begin;
    axis.end = std::max(begin, end);
    axis.step = 1.0 / axis.rate;
    return axis;
}

double SyncAxis::Clamp(double seconds) const {
    if (!IsValid())
        return seconds;
    // NaN goes to begin; infinities clamp to the nearer end.
    if (std::isnan(seconds))
        return begin;
    return std::clamp(seconds, begin, end);
}

double SyncAxis::StepFrom(double seconds, double origin, int direction) const {
    if (!IsValid())
        return seconds;
    return SyncStep(seconds, origin, begin, end, step, direction);
}
