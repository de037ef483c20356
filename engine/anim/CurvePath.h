#pragma once

#include <QList>
#include <QPointF>

#include <vector>

namespace kf {

// A smooth curve through a list of points (a centripetal Catmull-Rom spline, which neither loops
// nor overshoots where the points are unevenly spaced), measured along its length.
//
// Positions are asked for by the fraction of the length travelled, so a constant rate of fraction
// is a constant speed. Headings are radians in screen terms: 0 along +x, growing clockwise with y
// pointing down. Points that repeat the one before them are dropped. A path of one point stands
// still at it with heading 0; an empty path stands at the origin.
class CurvePath {
public:
    CurvePath() = default;
    explicit CurvePath(const QList<QPointF>& points);
    // The curve from `start` (where the mover stands) through `points`; a first point equal to the
    // start is dropped as a repeat.
    static CurvePath from(const QPointF& start, const QList<QPointF>& points);

    const QList<QPointF>& points() const { return m_points; }
    bool isEmpty() const { return m_points.isEmpty(); }
    double length() const { return m_length; }

    // Fractions outside 0..1 are clamped to the ends.
    QPointF pointAt(double fraction) const;
    double headingAt(double fraction) const;
    // The fraction of the length at which the curve passes through points()[index].
    double fractionAtPoint(int index) const;

private:
    QPointF evaluate(double param) const; // param runs from 0 to the number of segments
    double paramAt(double fraction) const;
    QPointF control(int index) const;

    QList<QPointF> m_points;
    // Samples along the curve: the spline parameter and the length travelled up to it.
    std::vector<double> m_params;
    std::vector<double> m_lengths;
    double m_length = 0.0;
};

} // namespace kf
