#pragma once

#include "engine/net/NetUser.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace kf {
class ImageLoader;
}

// What the lobby reads of another player: the server user as the connection states hand it over
// (a kf::NetUser in a QVariant) and its user variable "uo". Every value is checked as it is read:
// a missing "uo", a key of another wire type or a value out of range reads as its default (empty
// texts, 0), names are one line of plain text of at most Constants::MAX_NAME_LENGTH characters,
// social ids are ASCII digits only (anything else reads as none), statistics are whole numbers not
// below 0, and the tank and primary weapon are clamped to the garage's models and weapons.
struct OnlineUser {
    kf::NetUser user;
    QString displayName;      // "udn"
    QString loginKind;        // "lp"
    QString socialId;         // "ufi"
    quint32 tankType = 0;     // "utt"
    qint32 primaryWeapon = 0; // "utpw"
    quint32 globalRank = 0;   // "sgr"
    quint32 kills = 0;        // "stk"
    quint32 deaths = 0;       // "std"
    quint32 played = 0;       // "smp"
    quint32 won = 0;          // "smw"
    quint32 lost = 0;         // "sml"

    // The server's name for the user ("" when the variant holds no user).
    const QString& serverName() const { return user.name; }
    bool isSocial() const;

    // Shows this user's public profile picture in the loader when the user is logged in socially
    // (and a picture host is set), else the loader's placeholder.
    void loadPicture(kf::ImageLoader* loader) const;

    // Reads a user; none when the variant holds no server user.
    static std::optional<OnlineUser> read(const QVariant& user);
    static OnlineUser read(const kf::NetUser& user);
    // The server user held by a variant, if any.
    static std::optional<kf::NetUser> netUser(const QVariant& user);
    // One line of plain text of at most the name length.
    static QString plainName(const QString& text);
    // The id when it is 1 to 32 ASCII digits, else empty.
    static QString digitsOnly(const QString& id);
};
