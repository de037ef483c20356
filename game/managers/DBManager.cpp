#include "game/managers/DBManager.h"

void DBManager::checkProfileOnServer() {}
void DBManager::saveProfileToServer() {}
void DBManager::getLeaderBoard(const QString&) {}
void DBManager::getPlayerActivity() {}
void DBManager::getFriendsAchievementData() {}
void DBManager::saveFeedbackToServer(const QString&) {}
void DBManager::sendScoreToLeaderboard(quint32, qint32) {}
