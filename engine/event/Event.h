#pragma once

#include <QString>
#include <QVariant>

namespace kf {

class EventDispatcher;

// A named event. Senders usually keep one event object per type and send it again; listeners
// read the payload during the call. Subclasses add typed payload fields.
class Event {
public:
    explicit Event(QString type, bool bubbles = false, QVariant data = {})
        : m_type(std::move(type)), m_bubbles(bubbles), m_data(std::move(data)) {}
    virtual ~Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    const QString& type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    bool bubbles() const { return m_bubbles; }
    void setBubbles(bool bubbles) { m_bubbles = bubbles; }
    const QVariant& data() const { return m_data; }
    void setData(const QVariant& data) { m_data = data; }

    // The dispatcher the event was sent on, and the one whose listeners run now (differs while
    // the event bubbles up the display parents).
    EventDispatcher* target() const { return m_target; }
    EventDispatcher* currentTarget() const { return m_currentTarget; }

    // Listeners of the current dispatcher still run; no parent further up gets the event.
    void stopPropagation() { m_stopped = true; }
    // No further listener runs at all, not even on the current dispatcher.
    void stopImmediatePropagation() { m_stopped = m_stoppedNow = true; }
    bool isPropagationStopped() const { return m_stopped; }

private:
    friend class EventDispatcher;
    QString m_type;
    bool m_bubbles = false;
    QVariant m_data;
    EventDispatcher* m_target = nullptr;
    EventDispatcher* m_currentTarget = nullptr;
    bool m_stopped = false;
    bool m_stoppedNow = false;
};

} // namespace kf
