// Where a frame, or an edge of a play range, may stand: within the frames first to last of a recording
// (or of a narrower run, such as the part of the record range on one side of the other play range edge).
#pragma once

#include <algorithm>

// The frame kept within first to last; a run whose last frame lies before its first holds its first
// alone.
inline long KeepFrameWithin(long frame, long first, long last) {
    return std::clamp(frame, first, std::max(first, last));
}
