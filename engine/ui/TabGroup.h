#pragma once

#include "engine/event/EventDispatcher.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

namespace kf {

class Button;
class DisplayObject;
class Event;

// Tabs made of two looks each: an active look, shown while its tab is open, and an inactive
// button, shown while another tab is open. A tap on an inactive button opens its tab and sends
// "change" with the tab's id as data; opening a tab by selectTab sends nothing. The active look
// takes no touches (an open tab does not respond) and keeps its full opacity.
//
// The group places nothing: the caller puts the looks where they belong, so that the inactive
// buttons may lie behind a panel and the active looks in front of it. A disabled tab keeps its
// inactive button on show but takes no taps (the button's own disabled look). The group does not
// own the looks; a look that is disposed simply drops out of it.
class TabGroup : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    static inline const QString CHANGE = QStringLiteral("change");

    explicit TabGroup(QObject* parent = nullptr);
    ~TabGroup() override;

    // Adds a tab; the first tab added is open until another is selected.
    void addTab(const QString& id, DisplayObject* activeLook, Button* inactiveButton);
    int numTabs() const { return int(m_tabs.size()); }

    void selectTab(const QString& id);
    const QString& selectedTab() const { return m_selected; }

    void setTabEnabled(const QString& id, bool enabled);
    bool isTabEnabled(const QString& id) const;

    DisplayObject* activeLook(const QString& id) const;
    Button* inactiveButton(const QString& id) const;

private:
    struct Tab {
        QString id;
        QPointer<DisplayObject> active;
        QPointer<Button> inactive;
        bool enabled = true;
    };

    const Tab* find(const QString& id) const;
    Tab* find(const QString& id);
    void apply();
    void onInactiveTriggered(const QString& id);

    QVector<Tab> m_tabs;
    QString m_selected;
};

} // namespace kf
