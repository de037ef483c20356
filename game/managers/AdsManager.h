#pragma once

#include <QString>

// The ad service's set-up. Without an ad service nothing is shown; initAds keeps the player id it
// would have registered with.
class AdsManager {
public:
    AdsManager() = default;
    virtual ~AdsManager() = default;

    virtual void initAds(const QString& userID) { m_userID = userID; m_initialised = true; }
    bool isInitialised() const { return m_initialised; }
    const QString& userID() const { return m_userID; }

private:
    QString m_userID;
    bool m_initialised = false;
};
