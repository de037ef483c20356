/*
 * Turns elapsed time into property values. The builder calls fill m_channels and the timing
 * fields; advanceTime() and seek() both lead to moveTo(), which works out the pass and the ratio
 * within it, and apply() writes the channels from that ratio. Property start values are read when
 * the first pass begins, so animate() acts differently before and after that moment. Callbacks and
 * custom setters run in the middle of moveTo() and may cancel or delete the tween, which is why it
 * checks for that before going on.
 */
#include "engine/anim/Tween.h"

#include <QDebug>
#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kf {

namespace {

// Sums of frame times drift by a few ulps; an end this close counts as reached.
constexpr double kTimeEpsilon = 1e-9;

// Zero is accepted without a trace: a tween of no length is legal and jumps to its end values.
double sanitizedSeconds(double seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0.0)
        return seconds;
    qWarning().noquote() << "[Tween] invalid" << what << seconds << "taken as 0";
    return 0.0;
}

// Bool and enum properties are refused. Integer types are accepted because writing through
// QMetaProperty converts the double to the property's own type.
bool isNumeric(const QMetaType& type) {
    switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

Tween::Tween(QObject* target, double seconds, QObject* parent)
    : Animation(parent), m_target(target), m_curve(Transitions::curve(Transitions::defaultEase())),
      m_seconds(sanitizedSeconds(seconds, "duration")) {}

QMetaProperty Tween::numericProperty(const char* property) const {
    if (!m_target) {
        qWarning().noquote() << "[Tween] no target to animate" << property << "on";
        return {};
    }
    const QMetaObject* meta = m_target->metaObject();
    // Finds declared properties, inherited ones included, but not dynamic ones set by name on a
    // single object.
    const int index = meta->indexOfProperty(property);
    if (index < 0) {
        qWarning().noquote() << "[Tween]" << meta->className() << "has no property" << property;
        return {};
    }
    const QMetaProperty prop = meta->property(index);
    if (!prop.isWritable() || !isNumeric(prop.metaType())) {
        qWarning().noquote() << "[Tween] property" << property << "of" << meta->className()
                             << "is not a writable number";
        return {};
    }
    return prop;
}

Tween* Tween::animate(const char* property, double endValue) {
    if (!std::isfinite(endValue)) {
        qWarning().noquote() << "[Tween] invalid end value" << endValue << "for" << property;
        return this;
    }
    const QMetaProperty prop = numericProperty(property);
    if (!prop.isValid())
        return this;
    // A property has at most one channel, so naming it again changes the end value instead of
    // adding a second writer.
    auto it = std::find_if(m_channels.begin(), m_channels.end(),
                           [&](const Channel& c) { return !c.setter && c.name == property; });
    if (it == m_channels.end()) {
        m_channels.push_back({QByteArray(property), prop, {}, 0.0, endValue});
        it = m_channels.end() - 1;
    }
    it->end = endValue;
    // Added to a running tween: it starts from where the property stands now.
    if (m_started)
        it->start = prop.read(m_target).toDouble();
    return this;
}

Tween* Tween::animate(Setter setter, double from, double to) {
    if (!setter || !std::isfinite(from) || !std::isfinite(to)) {
        qWarning().noquote() << "[Tween] custom setter ignored: no setter or invalid range" << from << to;
        return this;
    }
    // Custom channels are never merged, and their start stays at the given value instead of being
    // read when the tween starts.
    m_channels.push_back({QByteArray(), QMetaProperty(), std::move(setter), from, to});
    return this;
}

Tween* Tween::ease(Ease ease) {
    m_curve = Transitions::curve(ease);
    return this;
}

Tween* Tween::ease(const QEasingCurve& curve) {
    m_curve = curve;
    return this;
}

Tween* Tween::delay(double seconds) {
    m_delay = sanitizedSeconds(seconds, "delay");
    return this;
}

Tween* Tween::repeatCount(int count) {
    // A negative count becomes 0 and therefore also means forever.
    m_repeatCount = std::max(0, count);
    return this;
}

Tween* Tween::reverse(bool yoyo) {
    m_reverse = yoyo;
    return this;
}

Tween* Tween::repeatDelay(double seconds) {
    m_repeatDelay = sanitizedSeconds(seconds, "repeat delay");
    return this;
}

Tween* Tween::onStart(Callback fn) {
    m_onStart = std::move(fn);
    return this;
}

Tween* Tween::onUpdate(Callback fn) {
    m_onUpdate = std::move(fn);
    return this;
}

Tween* Tween::onComplete(Callback fn) {
    m_onComplete = std::move(fn);
    return this;
}

Tween* Tween::onRepeat(Callback fn) {
    m_onRepeat = std::move(fn);
    return this;
}

double Tween::endValue(const char* property) const {
    for (const auto& c : m_channels)
        if (!c.setter && c.name == property)
            return c.end;
    // NaN cannot be mistaken for a real end value, because animate() refuses ends that are not
    // finite; isAnimating() relies on this.
    return std::numeric_limits<double>::quiet_NaN();
}

bool Tween::isAnimating(const char* property) const {
    return std::isfinite(endValue(property));
}

int Tween::passes() const {
    // A pass of no length cannot repeat forever: it plays once.
    if (m_repeatCount == 0 && m_seconds + m_repeatDelay <= 0.0)
        return 1;
    return m_repeatCount;
}

double Tween::totalDuration() const {
    const int n = passes();
    if (n == 0)
        return std::numeric_limits<double>::infinity();
    // The repeat delay lies only between passes: delay 1, three passes of 2 and repeat delay 0.5
    // give 1 + 6 + 1 = 8.
    return m_delay + n * m_seconds + (n - 1) * m_repeatDelay;
}

void Tween::advanceTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0)
        return;
    // A completed tween ignores further time, but seek() does not test m_complete and can bring it
    // back.
    if (isCancelled() || m_complete)
        return;
    moveTo(m_elapsed + seconds);
}

void Tween::seek(double time) {
    if (std::isfinite(time))
        moveTo(time);
}

void Tween::moveTo(double time) {
    if (isCancelled())
        return;
    const double total = totalDuration();
    // For an endless tween the total is infinite, so only the lower bound acts and the snap below
    // never applies.
    time = std::clamp(time, 0.0, total);
    if (time > total - kTimeEpsilon)
        time = total;
    // Must be worked out before m_elapsed is overwritten. Staying at the same time counts as
    // forward.
    const bool forward = time >= m_elapsed;
    m_elapsed = time;
    // Moving back from the end arms completion again, so onComplete runs once more when the end is
    // next reached.
    if (time < total)
        m_complete = false;

    const double local = time - m_delay;
    if (local < 0.0) {
        // Before the first pass: a tween that has begun shows its start values again.
        if (m_started) {
            // Reset so that onRepeat counts from the first pass when time moves forward again.
            m_pass = 0;
            apply(0.0);
        }
        return;
    }

    QPointer<Tween> alive(this);
    if (!m_started) {
        // Set before the callback, so that a seek made inside onStart does not start the tween
        // twice.
        m_started = true;
        // onStart may set the object up; the start values are read after it.
        if (m_onStart) {
            m_onStart();
            if (!alive || isCancelled())
                return;
        }
        for (auto& c : m_channels)
            if (!c.setter && m_target)
                c.start = c.property.read(m_target).toDouble();
    }

    const int n = passes();
    const double period = m_seconds + m_repeatDelay;
    int pass = 0;
    double within = m_seconds;
    if (period > 0.0) {
        // With passes of 1 and a repeat delay of 0.5, local time 3.2 lies in pass 2 at 0.2, while
        // 1.3 is still pass 0, held at its end. The epsilon moves a boundary missed by rounding
        // into the next pass, and the clamp on within absorbs the tiny negative rest.
        const double p = std::floor(local / period + kTimeEpsilon);
        // Capped before the cast, since converting a double beyond the range of int is undefined.
        pass = int(std::min(p, double(std::numeric_limits<int>::max() - 1)));
        // Three passes of 1 without a repeat delay give p = 3 at local time 3; the cap makes that
        // the end of pass 2, not the start of a fourth.
        if (n > 0)
            pass = std::min(pass, n - 1);
        within = std::clamp(local - pass * period, 0.0, m_seconds);
    } else if (n > 0) {
        // With no length at all every pass is over at once, so the last one is current.
        pass = n - 1;
    }
    const int previousPass = m_pass;
    m_pass = pass;
    const double r = m_seconds > 0.0 ? within / m_seconds : 1.0;
    // On odd passes of a yoyo the ratio runs down: 0.25 into pass 1 gives 0.75. An even number of
    // passes therefore ends at the start values.
    if (!apply(m_reverse && (pass % 2 == 1) ? 1.0 - r : r))
        return;

    if (m_onUpdate) {
        m_onUpdate();
        if (!alive || isCancelled())
            return;
    }
    if (forward && m_onRepeat) {
        // One long step may cross several boundaries, and each gets its call: from pass 0 to pass
        // 3 makes three.
        for (int p = previousPass; p < pass; ++p) {
            m_onRepeat();
            if (!alive || isCancelled())
                return;
        }
    }
    if (forward && time >= total && !m_complete) {
        // Set before the callback, so that isComplete() is already true inside it and a seek back
        // made there is not overwritten.
        m_complete = true;
        if (m_onComplete)
            m_onComplete();
    }
}

bool Tween::apply(double ratio) {
    m_ratio = ratio;
    m_progress = Transitions::value(m_curve, ratio);
    for (const auto& c : m_channels) {
        // The ends are written exactly, whatever the ease does in between.
        const double v = ratio <= 0.0   ? c.start
                         : ratio >= 1.0 ? c.end
                                        : c.start + (c.end - c.start) * m_progress;
        // Custom setters go on running after the target is destroyed; only the property channels
        // fall silent.
        if (c.setter) {
            QPointer<Tween> alive(this);
            c.setter(v);
            if (!alive || isCancelled())
                return false;
        } else if (m_target) {
            c.property.write(m_target, v);
        }
    }
    return true;
}

bool Tween::cancelAimedAt(const QObject* target) {
    // The null test matters because m_target becomes null when its object dies, and a null
    // argument would otherwise match.
    if (target && target == m_target.data()) {
        cancel();
        return true;
    }
    return false;
}

} // namespace kf
