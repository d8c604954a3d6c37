// The common time axis of synchronised playback: its range and rate from the documents, steps of one
// frame of the fastest document, and the frame a time shows at a rate. A time the user asks for is taken
// as it is (kept to the axis), and a step or play tick moves by exactly one step from the current time.
// Steps are counted from the time last asked for (the origin) rather than added up, so that many of them
// never gather rounding. Frames are floor(t x rate) with a small margin, so a time computed as k / rate
// never shows frame k - 1 through rounding, and a time just before 0 shows frame -1.
#pragma once

#include <vector>

// How far below a whole frame a product t x rate may fall through rounding and still count as it.
constexpr double kFrameMargin = 1e-9;

// The frame at a time: floor(seconds x rate + margin).
long FrameAtTime(double seconds, double rate);

// The time one step from a time that lies a whole number k of steps from origin: origin + (k + 1) x step
// (direction > 0) or origin + (k - 1) x step. A step that would leave [begin, end] gives the end it
// passed and sets *pastEnd (when given). Without a step (not positive, or not finite) the time stays.
double SyncStep(double seconds, double origin, double begin, double end, double step, int direction,
                bool* pastEnd = nullptr);

// The range and rate of one synchronised document.
struct SyncSource {
    long recordBegin = 0;
    long recordEnd = 0;
    int rate = 0;
};

// The axis of a set of documents: from the earliest record begin to the latest record end (each at its
// own rate), stepping one frame of the fastest document. Invalid when no document has a rate.
struct SyncAxis {
    double begin = 0.0;
    double end = 0.0;
    double step = 0.0;
    int rate = 0;
    bool IsValid() const { return rate > 0; }

    static SyncAxis FromSources(const std::vector<SyncSource>& sources);

    // The time kept to [begin, end]; no time at all is the begin.
    double Clamp(double seconds) const;
    // SyncStep on this axis.
    double StepFrom(double seconds, double origin, int direction) const;
};
