#pragma once

#include "engine/display/Sprite.h"

#include <QPointer>
#include <QString>

namespace kf {
class Button;
class DelayedCall;
class Image;
class TextField;
} // namespace kf

// One objective of the objective column: a background, the objective's picture as a button, a
// message (back and text) that opens and closes, and a check mark shown once it is done.
// Tapping the picture sends "open" and opens the message for 3 s (it stays open in practice).
class ObjectiveIcon : public kf::Sprite {
    Q_OBJECT
public:
    static inline const QString OPEN = QStringLiteral("open");

    explicit ObjectiveIcon(const QString& objId, QObject* parent = nullptr);

    // The picture and the message of an objective id ("" and "-" for an unknown one).
    static QString pictureFor(const QString& objId);
    static QString messageFor(const QString& objId);

    const QString& objId() const { return m_objId; }
    bool isDone() const { return m_isDone; }
    // True grows the check mark and shows the icon as done; false hides the mark at once.
    void setIsDone(bool done);

    // Opens the message unless the icon is done; outside practice it closes after stayTime s.
    void expand(quint32 stayTime = 3);
    void collapse(bool instantly = true);
    void setCustomMsg(const QString& msg);

    kf::Image* background() const { return m_background; }
    kf::Button* pictureButton() const { return m_button; }
    kf::Image* messageBack() const { return m_messageBack; }
    kf::TextField* messageText() const { return m_messageText; }
    kf::Image* checkMark() const { return m_tick; }

private:
    QString m_objId;
    bool m_isDone = false;
    kf::Image* m_background = nullptr;
    kf::Button* m_button = nullptr;
    kf::Image* m_messageBack = nullptr;
    kf::TextField* m_messageText = nullptr;
    kf::Image* m_tick = nullptr;
    QPointer<kf::DelayedCall> m_collapseCall;
};
