#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ButtonsLayer;

// The options fan on the buttons layer: the option button with its fan of three, and the share and
// invite buttons, placed at the spots of the current section. This base is the place it joins:
// it has no buttons and its operations do nothing; the real fan comes from `maker` once it exists.
class OptionsFan : public QObject {
    Q_OBJECT
public:
    explicit OptionsFan(ButtonsLayer* layer = nullptr);

    // Moves the buttons to the spots of `uiState` and shows them; `firstTime` places them at once.
    virtual void setPositionTo(const QString& uiState, bool firstTime = false);
    virtual void show() {}
    virtual void hide() {}

    // Makes the fan of a buttons layer (this base when unset).
    static inline std::function<OptionsFan*(ButtonsLayer* layer)> maker;
};
