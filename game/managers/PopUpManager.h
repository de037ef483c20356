#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class PopUp;

// The registry of pop-ups by id (the constants of PopUps). initPopUp makes the pop-up of an id
// once and adds it, hidden, as the topmost child of the stage; showPopUp shows it and raises it to
// the top; destroyPopUp disposes it, takes it off the stage and forgets it. For the ids that end
// themselves, "close" from the pop-up destroys it: the id leaves the registry at once, inside the
// pop-up's own call, while the object itself is disposed and freed only after that call has
// returned (from the event loop), so a pop-up never loses its members while its own code runs.
//
// Each pop-up class registers a maker for its id (registerPopUp); the loading pop-up's is built
// in. An id with no maker creates nothing. Static only.
class PopUpManager {
public:
    PopUpManager() = delete;

    using Maker = std::function<PopUp*(const QVariantMap& data)>;

    // Adds or replaces the maker of an id.
    static void registerPopUp(const QString& id, Maker maker);
    // Whether "close" from the pop-up of this id destroys it.
    static bool destroyedOnClose(const QString& id);

    // No-op when the id is live (its new data is ignored) or has no maker.
    static void initPopUp(const QString& id, const QVariantMap& data = {});
    // Shows the live pop-up ("pausedScreen" through showPausedScreen) and raises it to the top of
    // the stage; nothing for an id that is not live.
    static void showPopUp(const QString& id, const QVariantMap& data = {});
    static void destroyPopUp(const QString& id);

    // The live pop-ups by id.
    static const QHash<QString, QPointer<PopUp>>& allPopups();
    static PopUp* popUp(const QString& id);

    // Forgets every pop-up and every registered maker except the built-in one (tests).
    static void reset();

private:
    static void onClose(const QString& id, PopUp* popup, const QVariant& data);
};
