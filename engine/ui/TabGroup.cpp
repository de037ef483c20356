/*
 * Shows one of several tabs as open by setting the visibility of every look from m_selected.
 * Whatever changes m_tabs or m_selected must call apply afterwards, as the public setters and the
 * tap handler do. Only a tap sends CHANGE. The looks are held by QPointer and may be null, so each
 * is checked before use.
 */
#include "engine/ui/TabGroup.h"

#include "engine/display/Button.h"

namespace kf {

TabGroup::TabGroup(QObject* parent) : QObject(parent) {}

TabGroup::~TabGroup() {
    // The buttons may outlive the group, and their listeners capture this.
    for (const Tab& tab : std::as_const(m_tabs))
        if (tab.inactive)
            tab.inactive->removeListenersOwnedBy(this);
}

void TabGroup::addTab(const QString& id, DisplayObject* activeLook, Button* inactiveButton) {
    // An empty id is refused because an empty m_selected means that no tab is open yet.
    if (id.isEmpty() || find(id))
        return;
    m_tabs.append(Tab{id, activeLook, inactiveButton, true});
    // Captures the id, not a pointer to the Tab, since a later append may move the tabs in memory.
    if (inactiveButton)
        inactiveButton->addEventListener(
            Button::TRIGGERED, [this, id](Event&) { onInactiveTriggered(id); }, this);
    if (m_selected.isEmpty())
        m_selected = id;
    apply();
}

// Opens a disabled tab too; only taps are checked against the enabled flag.
void TabGroup::selectTab(const QString& id) {
    if (!find(id))
        return;
    m_selected = id;
    apply();
}

void TabGroup::setTabEnabled(const QString& id, bool enabled) {
    if (Tab* tab = find(id)) {
        tab->enabled = enabled;
        apply();
    }
}

bool TabGroup::isTabEnabled(const QString& id) const {
    const Tab* tab = find(id);
    return tab && tab->enabled;
}

DisplayObject* TabGroup::activeLook(const QString& id) const {
    const Tab* tab = find(id);
    return tab ? tab->active.data() : nullptr;
}

Button* TabGroup::inactiveButton(const QString& id) const {
    const Tab* tab = find(id);
    return tab ? tab->inactive.data() : nullptr;
}

const TabGroup::Tab* TabGroup::find(const QString& id) const {
    for (const Tab& tab : m_tabs)
        if (tab.id == id)
            return &tab;
    return nullptr;
}

TabGroup::Tab* TabGroup::find(const QString& id) {
    for (Tab& tab : m_tabs)
        if (tab.id == id)
            return &tab;
    return nullptr;
}

void TabGroup::apply() {
    for (const Tab& tab : std::as_const(m_tabs)) {
        const bool open = tab.id == m_selected;
        if (tab.active) {
            tab.active->setVisible(open);
            tab.active->setTouchable(false);
        }
        if (tab.inactive) {
            tab.inactive->setVisible(!open);
            tab.inactive->setEnabled(tab.enabled);
        }
    }
}

// The selection and the looks are updated before CHANGE goes out, so a listener that asks for
// selectedTab() gets the new id.
void TabGroup::onInactiveTriggered(const QString& id) {
    const Tab* tab = find(id);
    if (!tab || !tab->enabled || id == m_selected)
        return;
    m_selected = id;
    apply();
    dispatchEventWith(CHANGE, false, id);
}

} // namespace kf
