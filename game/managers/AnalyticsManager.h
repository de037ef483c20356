#pragma once

#include <QString>
#include <QVariantMap>

// The backend analytics. Without a backend service every call is accepted and nothing is sent.
class AnalyticsManager {
public:
    AnalyticsManager() = default;
    virtual ~AnalyticsManager() = default;

    virtual void init() { m_initialised = true; }
    virtual void logEvent(const QString& eventID, const QVariantMap& data = {}) { (void)eventID, (void)data; }
    virtual void logSinglePlayerGameOverEvent(int level, bool won, bool userQuit, quint32 coins, quint32 chips,
                                              quint32 kills, quint32 deaths, quint32 stars, bool matchTimeOver,
                                              quint32 gameTime) {
        (void)level, (void)won, (void)userQuit, (void)coins, (void)chips, (void)kills, (void)deaths, (void)stars,
            (void)matchTimeOver, (void)gameTime;
    }
    virtual void logLog(const QVariantMap& error, const QString& message = {}) { (void)error, (void)message; }
    virtual void logMultiPlayerGameOverEvent(qint64 matchType, bool iWon, bool isUserQuit, quint32 coins,
                                             quint32 kills, quint32 deaths, bool isMatchTimeOver) {
        (void)matchType, (void)iWon, (void)isUserQuit, (void)coins, (void)kills, (void)deaths, (void)isMatchTimeOver;
    }
    virtual void logUpgradeBoughtEvent(const QString& upgradeId) { (void)upgradeId; }
    bool isInitialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};
