/*
 * Finds a box for each name by trying a fixed list of places around its point and taking the first
 * free one. Labels are placed one after another, so earlier ones limit later ones. When one finds
 * no place, its group is merged into a placed group and the whole placement starts again, with
 * only the groups carried over between rounds. SeparateBlocks works independently of this and
 * shifts given boxes vertically until they are clear of those before them.
 */
#include "charts/PageLabels.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>

namespace korva::charts {

namespace {

// Applied around a candidate when it is tested against labels and obstacles, but not against
// points, which a label may stand closer to.
constexpr int LabelGap = 2;

// QRect::intersects needs a shared pixel, so boxes that merely touch count as apart.
bool CoversAny(const QRect& box, const std::vector<QRect>& boxes) {
    return std::any_of(boxes.begin(), boxes.end(), [&box](const QRect& b) { return b.intersects(box); });
}

bool CoversAny(const QRect& box, const std::vector<PageLabel>& labels) {
    return std::any_of(labels.begin(), labels.end(), [&box](const PageLabel& l) { return l.box.intersects(box); });
}

// The places around a point, nearest first: right, left, above, below, then the corners; the same
// again a line and two lines further out.
std::vector<QRect> Candidates(QPoint at, QSize size, int radius, int lineHeight) {
    // The order is the preference, since the caller takes the first place that fits. Three rings
    // of eight give 24 places.
    std::vector<QRect> places;
    const int w = size.width();
    const int h = size.height();
    for (int ring = 0; ring < 3; ++ring) {
        // For a point at (100, 100), a 40 x 10 label, radius 2 and line height 10, d is 4 in the
        // first ring: the right place starts at (104, 95), the left one at (56, 95). The next ring
        // uses d = 14.
        const int d = radius + 2 + ring * lineHeight;
        const QPoint tops[] = {
            {at.x() + d, at.y() - h / 2},     {at.x() - d - w, at.y() - h / 2}, {at.x() - w / 2, at.y() - d - h},
            {at.x() - w / 2, at.y() + d},     {at.x() + d, at.y() - d - h},     {at.x() + d, at.y() + d},
            {at.x() - d - w, at.y() - d - h}, {at.x() - d - w, at.y() + d},
        };
        for (const QPoint& top : tops) {
            places.emplace_back(top, size);
        }
    }
    return places;
}

// Mean of the members' points, cut to whole pixels: (10, 20) and (13, 21) give (11, 20). The
// member list must not be empty, as its size is the divisor.
QPoint Centre(const std::vector<QPoint>& points, const std::vector<int>& members) {
    long long x = 0;
    long long y = 0;
    for (const int i : members) {
        x += points[static_cast<std::size_t>(i)].x();
        y += points[static_cast<std::size_t>(i)].y();
    }
    const auto n = static_cast<long long>(members.size());
    return {static_cast<int>(x / n), static_cast<int>(y / n)};
}

// The squared distance is enough for comparing, and 64-bit products leave room for large
// coordinates.
long long Distance2(QPoint a, QPoint b) {
    const long long dx = a.x() - b.x();
    const long long dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

} // namespace

std::vector<PageLabel> PlacePageLabels(const std::vector<QPoint>& points, const QStringList& names,
                                       const std::function<int(const QString&)>& width, int lineHeight,
                                       const std::vector<QRect>& obstacles, int pointRadius) {
    // Surplus points or names without a partner are ignored. With no pairs at all, the first round
    // returns an empty list.
    const int n = static_cast<int>(std::min<std::size_t>(points.size(), static_cast<std::size_t>(names.size())));
    // Each index stays in exactly one group throughout; a group becomes one label with a line per
    // member.
    std::vector<std::vector<int>> groups;
    for (int i = 0; i < n; ++i) {
        groups.push_back({i});
    }
    std::vector<QRect> dots;
    for (int i = 0; i < n; ++i) {
        const QPoint p = points[static_cast<std::size_t>(i)];
        // The extra 1 counts the centre pixel: radius 2 gives a 5 x 5 box from p - 2 to p + 2.
        dots.emplace_back(p.x() - pointRadius, p.y() - pointRadius, 2 * pointRadius + 1, 2 * pointRadius + 1);
    }

    // Every round either places all labels or joins two of them: at most n rounds.
    for (;;) {
        // Starts empty in each round because a merged label has a new size and centre, which can
        // change what is free for the others.
        std::vector<PageLabel> placed;
        std::optional<std::size_t> failed;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            PageLabel label;
            label.members = groups[g];
            int w = 0;
            for (const int i : label.members) {
                label.lines << names[i];
                w = std::max(w, width(names[i]));
            }
            const QPoint at = Centre(points, label.members);
            const std::vector<QRect> places =
                Candidates(at, QSize(w, lineHeight * static_cast<int>(label.lines.size())), pointRadius, lineHeight);
            std::vector<QRect> otherDots;
            for (int i = 0; i < n; ++i) {
                // A label may cover the points it names itself, so only foreign points count as
                // occupied.
                if (std::find(label.members.begin(), label.members.end(), i) == label.members.end()) {
                    otherDots.push_back(dots[static_cast<std::size_t>(i)]);
                }
            }
            // Labels keep a small gap to other labels and to the pole words, so that they read as apart.
            const auto freeOfLabels = [&](const QRect& r) {
                const QRect spaced = r.adjusted(-LabelGap, -LabelGap, LabelGap, LabelGap);
                return !CoversAny(spaced, placed) && !CoversAny(spaced, obstacles);
            };
            auto found = std::find_if(places.begin(), places.end(),
                                      [&](const QRect& r) { return freeOfLabels(r) && !CoversAny(r, otherDots); });
            if (found == places.end()) {
                // Second pass: covering a foreign point is accepted before names are merged, while
                // labels and obstacles still have to stay clear.
                found = std::find_if(places.begin(), places.end(), freeOfLabels);
            }
            // Because a failure requires an earlier placed label, the join below has at least one
            // target.
            if (found == places.end() && !placed.empty()) {
                failed = g;
                break;
            }
            // Nothing to join (the first label, hemmed in by obstacles alone): it stands beside its point.
            label.box = found == places.end() ? places.front() : *found;
            placed.push_back(std::move(label));
        }
        if (!failed) {
            return placed;
        }
        // Join the label that found no place to the placed one whose points lie nearest.
        const QPoint at = Centre(points, groups[*failed]);
        // Measured from the centre of the failed group to each single point of the placed labels,
        // not to their centres. On a tie the earlier label wins.
        std::size_t nearest = 0;
        long long best = LLONG_MAX;
        for (std::size_t k = 0; k < placed.size(); ++k) {
            for (const int i : placed[k].members) {
                const long long d = Distance2(at, points[static_cast<std::size_t>(i)]);
                if (d < best) {
                    best = d;
                    nearest = k;
                }
            }
        }
        // placed[k] is groups[k]: the groups are placed in order until the one that failed.
        std::vector<int>& into = groups[nearest];
        // The copy must come before the erase, which removes the source group. The target lies
        // before the failed group, so erasing does not move it.
        into.insert(into.end(), groups[*failed].begin(), groups[*failed].end());
        // Ascending indices keep the lines of a joined label in the order of the input names.
        std::sort(into.begin(), into.end());
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(*failed));
    }
}

void SeparateBlocks(std::vector<QRect>& blocks, int step) {
    // A step of 0 would test the same position again and again, and a negative one would swap down
    // and up.
    step = std::max(1, step);
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        // Blocks before i are settled and are not moved again; the first block keeps its place.
        const std::vector<QRect> before(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(i));
        if (!CoversAny(blocks[i], before)) {
            continue;
        }
        // Trying down and up at each distance finds the smallest shift. With a settled block on
        // rows 100 to 119, an equally high one at 105 and step 10, the tops 115 and 95 still
        // overlap and 125 is taken. If 999 steps each way find nothing, the block stays where it
        // was.
        for (int k = 1; k < 1000; ++k) {
            const QRect down = blocks[i].translated(0, k * step);
            if (!CoversAny(down, before)) {
                blocks[i] = down;
                break;
            }
            const QRect up = blocks[i].translated(0, -k * step);
            if (!CoversAny(up, before)) {
                blocks[i] = up;
                break;
            }
        }
    }
}

} // namespace korva::charts
