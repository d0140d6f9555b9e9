// Rulings: the straight lines of a page's drawing from which tables are found.
#pragma once

#include <optional>
#include <vector>

#include "pdf/geometry.h"

namespace form26as::pdf {

// The ruling drawn by a straight segment from a to b, or nothing when it is neither
// horizontal nor vertical (a slant of up to 1 pt is taken as straight) or has no length.
std::optional<Ruling> ruling_from_segment(Point a, Point b);

// The rulings of a drawn rectangle: one line when it is thinner than THIN_RECT, else its four
// edges.
void rulings_from_rect(Rect r, std::vector<Ruling>& out);

// Snaps rulings that lie within SNAP_TOLERANCE of each other onto one position (their mean; a
// run of positions wider than that is cut at its widest gaps first) and joins those that
// overlap or nearly touch (gap up to JOIN_TOLERANCE). The result is sorted: horizontal
// before vertical, then by position, then by start.
std::vector<Ruling> merge_rulings(std::vector<Ruling> rulings);

}  // namespace form26as::pdf
