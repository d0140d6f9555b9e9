#include "pdf/rulings.h"

#include <algorithm>
#include <cmath>

namespace form26as::pdf {
namespace {

constexpr double MAX_SLANT = 1.0;

// Snaps and joins rulings of one orientation, sorted by position.
void merge_one_orientation(std::vector<Ruling>& rulings, std::vector<Ruling>& out) {
  std::sort(rulings.begin(), rulings.end(),
            [](const Ruling& a, const Ruling& b) { return a.pos < b.pos; });
  std::size_t i = 0;
  while (i < rulings.size()) {
    // A cluster: every ruling within SNAP_TOLERANCE of the cluster's first one.
    std::size_t end = i;
    double sum = 0;
    while (end < rulings.size() && rulings[end].pos - rulings[i].pos <= SNAP_TOLERANCE) {
      sum += rulings[end].pos;
      ++end;
    }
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
    i = end;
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
