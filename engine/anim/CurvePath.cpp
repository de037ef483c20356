/*
 * Turns a list of points into a spline that can be walked at constant speed. Construction filters
 * the points, then samples every segment into two parallel tables: spline parameter and length so
 * far. pointAt() and headingAt() use those tables, through paramAt(), to convert a fraction of the
 * length to a parameter, and evaluate() then interpolates between knots spaced by knotStep().
 */
#include "engine/anim/CurvePath.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace kf {

namespace {

constexpr int kSamplesPerSegment = 32;
constexpr double kSamePoint = 1e-6;

// The floor keeps two knots from coinciding, which would make lerp() divide by zero. A chord of 9
// gives a step of 3.
double knotStep(const QPointF& a, const QPointF& b) {
    // Centripetal parameterisation: the square root of the chord length.
    return std::max(std::sqrt(QLineF(a, b).length()), 1e-9);
}

QPointF lerp(const QPointF& a, const QPointF& b, double ta, double tb, double t) {
    return (a * (tb - t) + b * (t - ta)) / (tb - ta);
}

} // namespace

CurvePath::CurvePath(const QList<QPointF>& points) {
    for (const QPointF& p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        // Each point is compared with the last one kept, not the last one seen, so a run of tiny
        // steps is dropped until it has moved far enough.
        if (m_points.isEmpty() || QLineF(m_points.last(), p).length() > kSamePoint)
            m_points.append(p);
    }
    const int segments = int(m_points.size()) - 1;
    if (segments < 1)
        return;
    // One sample at the start plus 32 per segment: three points make 65 entries, with the middle
    // point at entry 32. fractionAtPoint() relies on this layout.
    m_params.reserve(size_t(segments) * kSamplesPerSegment + 1);
    m_lengths.reserve(m_params.capacity());
    QPointF previous = m_points.first();
    m_params.push_back(0.0);
    m_lengths.push_back(0.0);
    for (int s = 0; s < segments; ++s) {
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            const double param = s + double(k) / kSamplesPerSegment;
            const QPointF p = evaluate(param);
            m_length += QLineF(previous, p).length();
            m_params.push_back(param);
            m_lengths.push_back(m_length);
            previous = p;
        }
    }
}

CurvePath CurvePath::from(const QPointF& start, const QList<QPointF>& points) {
    QList<QPointF> all;
    all.reserve(points.size() + 1);
    all.append(start);
    all.append(points);
    return CurvePath(all);
}

QPointF CurvePath::control(int index) const {
    const int n = int(m_points.size());
    // Past the ends, mirror the neighbour so that the curve leaves its ends along the first and
    // last chords.
    if (index < 0)
        return 2 * m_points[0] - m_points[1];
    if (index >= n)
        return 2 * m_points[n - 1] - m_points[n - 2];
    return m_points[index];
}

// Needs at least two points, since control() mirrors across an end chord. The whole part of param
// picks the segment and u is the rest; with two segments, 2.0 becomes s = 1 and u = 1, which
// returns the last point exactly.
QPointF CurvePath::evaluate(double param) const {
    const int segments = int(m_points.size()) - 1;
    param = std::clamp(param, 0.0, double(segments));
    int s = std::min(int(std::floor(param)), segments - 1);
    const double u = param - s;
    if (u <= 0.0)
        return m_points[s];
    if (u >= 1.0)
        return m_points[s + 1];
    const QPointF p0 = control(s - 1), p1 = control(s), p2 = control(s + 1), p3 = control(s + 2);
    const double t0 = 0.0;
    const double t1 = t0 + knotStep(p0, p1);
    const double t2 = t1 + knotStep(p1, p2);
    const double t3 = t2 + knotStep(p2, p3);
    const double t = t1 + u * (t2 - t1);
    const QPointF a1 = lerp(p0, p1, t0, t1, t);
    const QPointF a2 = lerp(p1, p2, t1, t2, t);
    const QPointF a3 = lerp(p2, p3, t2, t3, t);
    const QPointF b1 = lerp(a1, a2, t0, t2, t);
    const QPointF b2 = lerp(a2, a3, t1, t3, t);
    return lerp(b1, b2, t1, t2, t);
}

double CurvePath::paramAt(double fraction) const {
    if (m_params.empty())
        return 0.0;
    if (fraction <= 0.0 || m_length <= 0.0)
        return 0.0;
    if (fraction >= 1.0)
        return m_params.back();
    const double target = fraction * m_length;
    const auto it = std::lower_bound(m_lengths.begin(), m_lengths.end(), target);
    // The first sample at or beyond target closes the interval, and hi is at least 1 so that lo
    // exists. With samples at 10 and 20 and a target of 15, w is 0.5 and the parameter lands
    // midway.
    const size_t hi = size_t(std::max<std::ptrdiff_t>(1, it - m_lengths.begin()));
    const size_t lo = hi - 1;
    const double span = m_lengths[hi] - m_lengths[lo];
    const double w = span > 0.0 ? (target - m_lengths[lo]) / span : 0.0;
    return m_params[lo] + (m_params[hi] - m_params[lo]) * w;
}

QPointF CurvePath::pointAt(double fraction) const {
    if (m_points.isEmpty())
        return {};
    if (m_points.size() == 1)
        return m_points.first();
    if (!std::isfinite(fraction))
        fraction = 0.0;
    return evaluate(paramAt(fraction));
}

double CurvePath::headingAt(double fraction) const {
    if (m_points.size() < 2)
        return 0.0;
    if (!std::isfinite(fraction))
        fraction = 0.0;
    const double param = paramAt(std::clamp(fraction, 0.0, 1.0));
    const double segments = double(m_points.size() - 1);
    const double h = 1e-4;
    // A central difference, one-sided at the ends because the parameter is held within the path.
    const double a = std::max(0.0, param - h);
    const double b = std::min(segments, param + h);
    const QPointF d = evaluate(b) - evaluate(a);
    // Too short a difference gives no reliable direction, so the segment's chord is used.
    if (std::hypot(d.x(), d.y()) < 1e-12) {
        const int s = std::min(int(param), int(segments) - 1);
        const QPointF chord = m_points[s + 1] - m_points[s];
        return std::atan2(chord.y(), chord.x());
    }
    return std::atan2(d.y(), d.x());
}

double CurvePath::fractionAtPoint(int index) const {
    if (m_length <= 0.0 || index <= 0)
        return 0.0;
    if (index >= int(m_points.size()) - 1)
        return 1.0;
    return m_lengths[size_t(index) * kSamplesPerSegment] / m_length;
}

} // namespace kf
