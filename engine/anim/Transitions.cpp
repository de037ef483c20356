/*
 * Turns an Ease into the matching QEasingCurve and evaluates curves with both ends pinned.
 */
#include "engine/anim/Transitions.h"

namespace kf {

QEasingCurve Transitions::curve(Ease ease) {
    switch (ease) {
    case Ease::Linear:
        return QEasingCurve(QEasingCurve::Linear);
    case Ease::QuadIn:
        return QEasingCurve(QEasingCurve::InQuad);
    case Ease::QuadOut:
        return QEasingCurve(QEasingCurve::OutQuad);
    case Ease::QuadInOut:
        return QEasingCurve(QEasingCurve::InOutQuad);
    case Ease::StrongIn:
        return QEasingCurve(QEasingCurve::InQuint);
    case Ease::StrongOut:
        return QEasingCurve(QEasingCurve::OutQuint);
    case Ease::StrongInOut:
        return QEasingCurve(QEasingCurve::InOutQuint);
    case Ease::BackIn:
        return QEasingCurve(QEasingCurve::InBack);
    case Ease::BackOut:
        return QEasingCurve(QEasingCurve::OutBack);
    case Ease::BackInOut:
        return QEasingCurve(QEasingCurve::InOutBack);
    case Ease::ElasticIn:
        return QEasingCurve(QEasingCurve::InElastic);
    case Ease::ElasticOut:
        return QEasingCurve(QEasingCurve::OutElastic);
    case Ease::BounceIn:
        return QEasingCurve(QEasingCurve::InBounce);
    case Ease::BounceOut:
        return QEasingCurve(QEasingCurve::OutBounce);
    }
    // Reached only by a value outside the enumerators, such as a cast integer, and equal to the
    // curve of defaultEase(). With no default label in the switch, compilers can warn when a new
    // Ease lacks a case.
    return QEasingCurve(QEasingCurve::OutQuad);
}

double Transitions::value(Ease ease, double ratio) {
    return value(curve(ease), ratio);
}

double Transitions::value(const QEasingCurve& curve, double ratio) {
    // The ends are answered without asking the curve, so rounding inside it cannot leave a
    // finished value slightly off. Between them the result is not clamped, because back and
    // elastic eases must be able to leave the range 0 to 1.
    if (ratio <= 0.0)
        return 0.0;
    if (ratio >= 1.0)
        return 1.0;
    return curve.valueForProgress(ratio);
}

} // namespace kf
