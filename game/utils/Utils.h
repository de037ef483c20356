#pragma once

#include <QImage>
#include <QString>

#include <optional>

class ProfanityFilter;

// Application utilities around the profile: the local store "kestrelObject", the display-name
// check, the player's statistics and name in the server's user variable "uo", and the match
// types' analytics names.
class Utils {
public:
    Utils() = delete;

    static inline const QString STORE_NAME = QStringLiteral("kestrelObject");

    // Reads the local store into GameData and creates the profile (a new one when none is
    // stored). Needs the match types read first.
    static void readSO();
    // Writes GameData and the profile to the local store and flushes it at once.
    static bool writeSO();

    // A new filter from the three list texts (an empty text keeps that list's default), built.
    static void initProfanityFilter(const QString& highList = {}, const QString& lowList = {},
                                    const QString& ignoreList = {});
    // The filter in use; made from the defaults when none was initialised.
    static ProfanityFilter& profanityFilter();

    // The word is cut to Constants::MAX_NAME_LENGTH text units (never inside a character); it is
    // refused when the word or its cut is "", " ", "ENTER YOUR NAME" or "Guest", or when the
    // filter rejects the cut.
    // A valid name becomes the profile's display name.
    static bool isDisplayNameValid(const QString& word);
    // The cut that isDisplayNameValid applies.
    static QString cutDisplayName(const QString& word);

    // Publish the profile's statistics / display name in the own user variable "uo" while the
    // UDP channel is up.
    static void setUserStatsOnServer();
    static void setUserDisplayNameOnServer();

    // Saves the picture as a PNG where the player chooses, proposing "WinScreen.png"; nothing is
    // reported back to the game (the written path is returned for tests).
    static QString saveImageToDevice(const QImage& picture);

    static bool getBoolFromStr(const QString& text) { return text == QLatin1String("true"); }
    // The analytics name of a match type; none for an unknown id.
    static std::optional<QString> getMatchName(qint64 matchTypeID);
    // A garbage-collection hint; the game frees its objects deterministically, so nothing to do.
    static void runGC() {}
};
