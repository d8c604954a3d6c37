// Matching near the picture's edge on what the picture shows. A template cut at a point near the edge
// holds pixels that lie past it (the border repeated), and a search area reaching past the edge would
// too. Scored together, the repeated border would match itself best where the template sits further
// out, pulling a still point toward the edge or splitting its peak. So each candidate is scored only
// over the template pixels that came from the picture and fall on the picture at that candidate.
#pragma once

#include <vector>

class CTemplateInfo;
class Matching;

// Template pixels, inclusive, columns left..right and rows top..bottom; empty when right < left.
struct TemplateWindow {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool IsEmpty() const { return right < left || bottom < top; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// The largest window found by trimming the sides of a width x height mask until every pixel in it is
// 255 (a side with more other pixels on its line goes first). The masks of a point's templates are
// made by turning the mask of its base image as the base image is turned.
TemplateWindow InsideWindow(const unsigned char* mask, int width, int height);

// The windows of a template set's templates, from the set of its masks (one per template, in order).
std::vector<TemplateWindow> InsideWindows(const CTemplateInfo& masks);

// Scores every candidate of the template (tw x th) in the area (left, top, width, height) of the
// matcher's picture; the area may reach past the picture. A candidate is scored over the part of the
// window that lies on the picture there, when that keeps at least half of the window's columns and
// rows; any other candidate gets -1.0 in the map. The map ((width - tw + 1) x (height - th + 1),
// rows top-down) and the best candidate's top-left (the first of equal scores in raster order) are returned
// with its score, or -1.0 when it is below the matcher's threshold or there is none.
double MatchInsidePicture(Matching& matcher, const unsigned char* templ, int tw, int th,
                          const TemplateWindow& window, int left, int top, int width, int height, int* bestX,
                          int* bestY, std::vector<float>& map);
