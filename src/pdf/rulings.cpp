#include "pdf/rulings.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace form26as::pdf {
namespace {

constexpr double MAX_SLANT = 1.0;

// The clusters of sorted positions that stand for one line each, as [first, last) ranges in
// order. A run of positions at most SNAP_TOLERANCE wide is one cluster; a wider run is cut at
// its widest gap and each side looked at again. Cutting where the positions lie furthest apart,
// rather than SNAP_TOLERANCE from the run's first position, keeps the pieces of one drawn line
// together: a cell's fill edge and the centre of the thin rectangle drawn as its border lie a
// fraction of a point apart, and a cut falling between them would split one edge into two
// columns a sliver apart. The widest gaps are found through a Cartesian tree of the gaps (each
// gap the parent of the narrower ones beside it), so the whole is linear after the sort.
std::vector<std::pair<std::size_t, std::size_t>> snap_clusters(const std::vector<Ruling>& sorted) {
  std::vector<std::pair<std::size_t, std::size_t>> clusters;
  const std::size_t n = sorted.size();
  if (n == 0) return clusters;
  const auto gap = [&](std::size_t k) { return sorted[k + 1].pos - sorted[k].pos; };
  // Gap k lies between positions k and k + 1. Of equal gaps the last is the parent, so equal
  // steps are cut from the right and the leftmost positions stay together.
  constexpr std::size_t NONE = static_cast<std::size_t>(-1);
  std::vector<std::size_t> left(n - 1, NONE), right(n - 1, NONE), stack;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    std::size_t last = NONE;
    while (!stack.empty() && !(gap(stack.back()) > gap(k))) {
      last = stack.back();
      stack.pop_back();
    }
    left[k] = last;
    if (!stack.empty()) right[stack.back()] = k;
    stack.push_back(k);
  }
  // Ranges of positions [first, last], left to right; each with the gap tree's node over it.
  struct Range {
    std::size_t first, last, node;
  };
  std::vector<Range> todo;
  todo.push_back({0, n - 1, n > 1 ? stack.front() : NONE});
  while (!todo.empty()) {
    const Range r = todo.back();
    todo.pop_back();
    if (r.first == r.last || !(sorted[r.last].pos - sorted[r.first].pos > SNAP_TOLERANCE)) {
      clusters.emplace_back(r.first, r.last + 1);
      continue;
    }
    const std::size_t k = r.node;  // the widest gap of the range
    todo.push_back({k + 1, r.last, right[k]});
    todo.push_back({r.first, k, left[k]});
  }
  return clusters;
}

// Snaps and joins rulings of one orientation, sorted by position.
void merge_one_orientation(std::vector<Ruling>& rulings, std::vector<Ruling>& out) {
  std::sort(rulings.begin(), rulings.end(),
            [](const Ruling& a, const Ruling& b) { return a.pos < b.pos; });
  for (const auto& [i, end] : snap_clusters(rulings)) {
    double sum = 0;
    for (std::size_t k = i; k < end; ++k) sum += rulings[k].pos;
    const double pos = sum / static_cast<double>(end - i);
    std::sort(rulings.begin() + static_cast<std::ptrdiff_t>(i),
              rulings.begin() + static_cast<std::ptrdiff_t>(end),
              [](const Ruling& a, const Ruling& b) { return a.from < b.from; });
    Ruling current = rulings[i];
    current.pos = pos;
    for (std::size_t k = i + 1; k < end; ++k) {
      if (rulings[k].from <= current.to + JOIN_TOLERANCE) {
        current.to = std::max(current.to, rulings[k].to);
      } else {
        out.push_back(current);
        current = rulings[k];
        current.pos = pos;
      }
    }
    out.push_back(current);
  }
}

}  // namespace

std::optional<Ruling> ruling_from_segment(Point a, Point b) {
  const double dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  if (!std::isfinite(dx) || !std::isfinite(dy)) return std::nullopt;
  if (dy <= MAX_SLANT && dx > dy) {
    return Ruling{true, (a.y + b.y) / 2, std::min(a.x, b.x), std::max(a.x, b.x)};
  }
  if (dx <= MAX_SLANT && dy > dx) {
    return Ruling{false, (a.x + b.x) / 2, std::min(a.y, b.y), std::max(a.y, b.y)};
  }
  return std::nullopt;
}

void rulings_from_rect(Rect r, std::vector<Ruling>& out) {
  const double left = std::min(r.left, r.right), right = std::max(r.left, r.right);
  const double top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
  const double width = right - left, height = bottom - top;
  if (!std::isfinite(width) || !std::isfinite(height)) return;
  if (width < THIN_RECT && height < THIN_RECT) return;  // a dot
  if (height < THIN_RECT) {
    out.push_back({true, (top + bottom) / 2, left, right});
  } else if (width < THIN_RECT) {
    out.push_back({false, (left + right) / 2, top, bottom});
  } else {
    out.push_back({true, top, left, right});
    out.push_back({true, bottom, left, right});
    out.push_back({false, left, top, bottom});
    out.push_back({false, right, top, bottom});
  }
}

std::vector<Ruling> merge_rulings(std::vector<Ruling> rulings) {
  std::vector<Ruling> horizontal, vertical;
  for (const Ruling& r : rulings) (r.horizontal ? horizontal : vertical).push_back(r);
  std::vector<Ruling> out;
  out.reserve(rulings.size());
  merge_one_orientation(horizontal, out);
  merge_one_orientation(vertical, out);
  return out;
}

}  // namespace form26as::pdf
