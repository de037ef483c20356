#pragma once

#include "game/ui/popup/PopUp.h"

class LoadingBar;

namespace kf {
class TextField;
}

// The pop-up shown while a section loads its asset store, in one of two looks: "basicLoader" (a
// backdrop, a panel and "Initiating.. N %") or "gameplayLoader" (a background, a loading bar, a
// logo and an effect). Textures come from the root store. A progress of 1 or more hides it at once
// and sends its "close" within the same call.
class AssetsLoadingPopUp : public PopUp {
    Q_OBJECT
public:
    static inline const QString BASIC_LOADER = QStringLiteral("basicLoader");
    static inline const QString GAMEPLAY_LOADER = QStringLiteral("gameplayLoader");

    explicit AssetsLoadingPopUp(const QString& type = BASIC_LOADER, QObject* parent = nullptr);

    const QString& type() const { return m_type; }
    void setProgress(double progress);

    void show() override;
    void dispose() override;

    kf::TextField* text() const { return m_text; }
    LoadingBar* loadingBar() const { return m_bar; }

private:
    QString m_type;
    kf::TextField* m_text = nullptr;
    LoadingBar* m_bar = nullptr;
    bool m_closed = false;
};
