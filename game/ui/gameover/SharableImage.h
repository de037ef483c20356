#pragma once

#include "engine/runtime/RemoteLoader.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// The picture of a finished networked match that a player keeps: the result's comic picture over
// a background with a speech bubble, both tanks, both players' names and statistics with the
// winner on the left, and the tease line in the bubble, drawn off screen into an opaque bitmap and
// saved as a PNG through the save dialog ("WinScreen.png"). The multiplayer result makes one per
// result, tells it the outcome (init) and asks for the picture on its save button (loadImage).
//
// loadImage downloads the five pictures as one queue (the comic picture first) behind the loading
// overlay "assetsLoadingPopup", then composes and saves. A picture that fails to download counts
// as done: the composition goes ahead without it, and the overlay always reaches its end. Without
// a picture number (0: the result's picture list has not arrived) the comic picture is left out;
// without a tease line the result's default line stands in the bubble. A tank number outside the
// five vehicle pictures is dropped with a trace line, and that tank left out. A comic picture wider
// than the room between the two players' plates (550 points) is shrunk to it, keeping its shape.
//
// A result composes at most once. Once the picture is saved, further requests do nothing; a save
// that was cancelled or failed keeps the composed picture, and the next request opens the save
// dialog again with it, without downloading anything.
class SharableImage : public QObject {
    Q_OBJECT
public:
    struct Side {
        std::optional<quint32> tank; // none: no vehicle picture
        QString name;
        quint32 coins = 0;
        quint32 kills = 0;
        quint32 deaths = 0;
    };
    static constexpr quint32 VEHICLE_PICTURES = 5;
    static inline const QString DEFAULT_TEASE =
        QStringLiteral("My 97 year old granny drives better than that.");
    static inline const QString FILE_NAME = QStringLiteral("WinScreen.png");

    // The folder of the result pictures (an address or a local path ending with "/"): the result's
    // own folder once it sets it; the shipped copy "gameoverpics" under the assets otherwise.
    static inline std::function<QString()> picturesBase;
    // Saves the picture and gives the path written, empty when cancelled or failed:
    // Utils::saveImageToDevice unless set (tests).
    static inline std::function<QString(const QImage&)> saveImage;

    explicit SharableImage(QObject* parent = nullptr);
    ~SharableImage() override;

    // Joins the multiplayer result: when a result settles its outcome, a composer is made for it
    // (a child of the result, so it goes with it) and told the outcome; the result's save button
    // asks it for the picture; the comic pictures come from the result's own folder.
    static void joinResult();
    // The composer of the result shown now, if any.
    static SharableImage* ofResult();

    // Records the match type and sorts the player and the opponent into winner and loser; a draw is
    // passed as won.
    void init(bool won);
    void loadImage(quint32 picNum, const QString& gameOverTeaseMsg);

    quint32 matchType() const { return m_matchType; }
    const Side& winner() const { return m_winner; }
    const Side& loser() const { return m_loser; }
    bool isLoading() const { return bool(m_loader); }
    bool isComposed() const { return m_composed; }
    bool isSaved() const { return m_saved; }
    const QImage& picture() const { return m_picture; }
    // The sources of the queue last built, by name ("pic", "bg", "speechbubble", "tank1", "tank2").
    QStringList queuedNames() const { return m_queued; }
    QString sourceOf(const QString& name) const;

    // The file name of a match type's comic picture with its number, or empty for no such type.
    static QString comicPicture(quint32 matchType, quint32 number);
    // The file of a vehicle picture: tank 0 gives "vehicle_01.png".
    static QString vehiclePicture(quint32 tank);

    // The composition: the parts as the composition table places them, over white.
    static QImage compose(const QImage& background, const QImage& comic, const QImage& bubble,
                          const QImage& tank1, const QImage& tank2, const Side& winner, const Side& loser,
                          const QString& teaseLine);

private:
    void onCompleted();
    void save();
    static QString localFolder();

    quint32 m_matchType = 0;
    Side m_winner;
    Side m_loser;
    QString m_tease;
    QStringList m_queued;
    QStringList m_sources;
    QPointer<kf::RemoteLoader> m_loader;
    QImage m_picture;
    bool m_composed = false;
    bool m_saved = false;
};
