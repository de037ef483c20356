#pragma once

// The database commands over the wire, as a table of fields in and rows out, run once on SQLite
// and once on PostgreSQL (tst_commands_sqlite, tst_commands_postgres).

#include "DbFixture.h"

#include <QObject>

class CommandSuite : public QObject {
    Q_OBJECT
public:
    explicit CommandSuite(Backend backend) : m_fx(backend) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void profileRoundTrip_data();
    void profileRoundTrip();
    void unknownSocialIdAnswersEmpty();
    void updateNumberRuleOnTheServer();
    void leaderboardRanking();
    void playerActivity_data();
    void playerActivity();
    void friendAchievements();
    void feedbackStoredLiterally();
    void feedbackLimits();
    void tokenGuards_data();
    void tokenGuards();
    void refusedWhole_data();
    void refusedWhole();
    void userObjectShowsTheBoundId();
    void concurrentWritersLoseNothing();

private:
    DbFixture m_fx;
};
