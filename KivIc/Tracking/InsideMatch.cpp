#include "KivIc/Tracking/InsideMatch.h"

#include <algorithm>
#include <cstddef>

#include "Matching/Matching.h"
#include "Matching/TemplateInfo.h"

namespace {

constexpr unsigned char kInside = 255;
// What the map holds for a candidate that is not scored: the peak statistics pass over it.
constexpr float kNoScore = -1.0f;

// Candidates first..last along one axis that share the template lines lo..hi on the picture.
struct Span {
    int first;
    int last;
    int lo;
    int hi;
};

// Groups the candidates along an axis by the template lines (of the window's lo..hi) that lie on the
// picture (0..size - 1) when the template's first line lies at origin + candidate. Candidates keeping
// fewer than half of the window's lines are left out: scored on a narrow strip, a smooth picture
// matches almost anywhere.
std::vector<Span> Spans(int count, int origin, int size, int windowLo, int windowHi) {
    std::vector<Span> spans;
    const int least = (windowHi - windowLo + 2) / 2;
    for (int i = 0; i < count; ++i) {
        const int at = origin + i;
        const int lo = std::max(windowLo, -at);
        const int hi = std::min(windowHi, size - 1 - at);
        if (hi - lo + 1 < least)
            continue;
        if (!spans.empty() && spans.back().last == i - 1 && spans.back().lo == lo && spans.back().hi == hi)
            spans.back().last = i;
        else
            spans.push_back({i, i, lo, hi});
    }
    return spans;
}

// A stretch at..at + size - 1 of a line of the picture (0..picture - 1) that holds a single candidate
// (size = the template's extent) is widened by a pixel where the picture has one: a matcher may need
// room to move along a line. *skip tells whether the pixel went in front.
void Widen(int picture, int extent, int* at, int* size, int* skip) {
    *skip = 0;
    if (*size > extent)
        return;
    if (*at + *size < picture) {
        ++*size;
    } else if (*at > 0) {
        --*at;
        ++*size;
        *skip = 1;
    }
}

int CountOutside(const unsigned char* mask, int width, const TemplateWindow& line) {
    int count = 0;
    for (int y = line.top; y <= line.bottom; ++y) {
        for (int x = line.left; x <= line.right; ++x)
            count += mask[static_cast<std::size_t>(y) * width + x] != kInside ? 1 : 0;
    }
    return count;
}

// A candidate scored on only a part of the window scores further from 0 either way than one scored on
// all of it. Its low scores must not lower the floor of the map, from which the peak statistics measure
// what counts as the peak: they are raised to the lowest score over the whole window.
void RaiseFloor(std::vector<float>& map, const std::vector<char>& whole) {
    float floor = 0.0f;
    bool any = false;
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (whole[i] != 0 && map[i] > kNoScore && (!any || map[i] < floor)) {
            floor = map[i];
            any = true;
        }
    }
    for (std::size_t i = 0; any && i < map.size(); ++i) {
        if (whole[i] == 0 && map[i] > kNoScore)
            map[i] = std::max(map[i], floor);
    }
}

// The best score of the map (the first of equal ones in raster order) and its candidate, or -1.0 when it
// is below the threshold or nothing was scored.
double PickBest(const std::vector<float>& map, int columns, double threshold, int left, int top, int* bestX,
                int* bestY) {
    double best = -1.0;
    bool any = false;
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (map[i] > kNoScore && (!any || map[i] > best)) {
            any = true;
            best = map[i];
            *bestX = left + static_cast<int>(i % static_cast<std::size_t>(columns));
            *bestY = top + static_cast<int>(i / static_cast<std::size_t>(columns));
        }
    }
    return any && best >= threshold ? best : -1.0;
}

} // namespace

TemplateWindow InsideWindow(const unsigned char* mask, int width, int height) {
    TemplateWindow w{0, 0, width - 1, height - 1};
    while (!w.IsEmpty() && CountOutside(mask, width, w) > 0) {
        const int outside[4] = {
            CountOutside(mask, width, {w.left, w.top, w.left, w.bottom}),
            CountOutside(mask, width, {w.right, w.top, w.right, w.bottom}),
            CountOutside(mask, width, {w.left, w.top, w.right, w.top}),
            CountOutside(mask, width, {w.left, w.bottom, w.right, w.bottom}),
        };
        // Outside pixels within a window whose sides are all inside cannot come from a turned mask,
        // which is convex; trimming the left side then still gets on.
        switch (std::max_element(outside, outside + 4) - outside) {
        case 0:
            ++w.left;
            break;
        case 1:
            --w.right;
            break;
        case 2:
            ++w.top;
            break;
        default:
            --w.bottom;
            break;
        }
    }
    return w;
}

std::vector<TemplateWindow> InsideWindows(const CTemplateInfo& masks) {
    std::vector<TemplateWindow> windows;
    for (int k = 0; k < masks.GetTemplateCount(); ++k) {
        int w = 0;
        int h = 0;
        const unsigned char* mask = masks.GetTemplate(k)->GetSize(&w, &h);
        windows.push_back(InsideWindow(mask, w, h));
    }
    return windows;
}

double MatchInsidePicture(Matching& matcher, const unsigned char* templ, int tw, int th,
                          const TemplateWindow& window, int left, int top, int width, int height, int* bestX,
                          int* bestY, std::vector<float>& map) {
    const int columns = width - tw + 1;
    const int rows = height - th + 1;
    map.assign(columns > 0 && rows > 0 ? static_cast<std::size_t>(columns) * rows : 0, kNoScore);
    int pictureWidth = 0;
    int pictureHeight = 0;
    matcher.GetImageSize(&pictureWidth, &pictureHeight);
    if (map.empty() || window.IsEmpty() || window.left < 0 || window.top < 0 || window.right >= tw ||
        window.bottom >= th)
        return -1.0;

    // Candidates that keep the same template pixels on the picture are scored together.
    std::vector<char> whole(map.size(), 0);
    std::vector<unsigned char> part;
    const std::vector<Span> downs = Spans(rows, top, pictureHeight, window.top, window.bottom);
    for (const Span& across : Spans(columns, left, pictureWidth, window.left, window.right)) {
        for (const Span& down : downs) {
            const int pw = across.hi - across.lo + 1;
            const int ph = down.hi - down.lo + 1;
            part.resize(static_cast<std::size_t>(pw) * ph);
            for (int y = 0; y < ph; ++y) {
                std::copy_n(templ + static_cast<std::size_t>(down.lo + y) * tw + across.lo, pw,
                            part.begin() + static_cast<std::ptrdiff_t>(y) * pw);
            }
            matcher.SetTemplate(part.data(), pw, ph);
            int x0 = left + across.first + across.lo;
            int y0 = top + down.first + down.lo;
            int aw = across.last - across.first + pw;
            int ah = down.last - down.first + ph;
            int skipX = 0;
            int skipY = 0;
            Widen(pictureWidth, pw, &x0, &aw, &skipX);
            Widen(pictureHeight, ph, &y0, &ah, &skipY);
            int x = 0;
            int y = 0;
            matcher.Match(x0, y0, aw, ah, &x, &y);
            int mw = 0;
            int mh = 0;
            const float* scores = matcher.GetScoreMap(&mw, &mh);
            if (scores == nullptr || mw != aw - pw + 1 || mh != ah - ph + 1)
                continue;
            const int n = across.last - across.first + 1;
            const bool all = pw == window.Width() && ph == window.Height();
            for (int r = down.first; r <= down.last; ++r) {
                const std::size_t at = static_cast<std::size_t>(r) * columns + across.first;
                std::copy_n(scores + static_cast<std::size_t>(r - down.first + skipY) * mw + skipX, n,
                            map.begin() + static_cast<std::ptrdiff_t>(at));
                std::fill_n(whole.begin() + static_cast<std::ptrdiff_t>(at), n, all ? 1 : 0);
            }
        }
    }
    RaiseFloor(map, whole);
    return PickBest(map, columns, matcher.threshold, left, top, bestX, bestY);
}
