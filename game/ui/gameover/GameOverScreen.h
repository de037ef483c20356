#pragma once

#include "game/ui/popup/PopUp.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace kf {
class Button;
class Image;
class RemoteLoader;
class TextField;
namespace proto {
class DataObject;
}
} // namespace kf

namespace gameover {

class PlayerActivity;
class ScoreCard;

// The result of a networked match ("gameOverPopup"), made by the match state on the match's
// "gameOver" while the match store is loaded (every picture comes from it).
//
// show() settles the outcome once, from the end flags, the named winner and the match room's
// coin and death pairs, adds the coin bonus, books the match in the profile (updateProfile) and
// reports it; then asks the server for the player activity. A coins match is decided by the coin
// pair alone; a trophy or one-on-one match by the named winner; a player who left loses, an
// opponent who left loses. The comic picture and a tease line come from the picture list of the
// result pictures' folder (a setting), mirrored when the player lost.
//
// Facebook, Twitter, save (the shareable picture's join point) and BACK TO LOBBY; the last fades
// the result out, enters "lobbySectionState" and closes it.
class GameOverScreen : public PopUp {
    Q_OBJECT
public:
    // The folder (URL or local path, ending with "/") of "GameOverPicsData.xml" and the result
    // pictures: the maker's web host's "/dev/kestrel_field/", or, while no host is set, the copy
    // shipped in the assets folder ("gameoverpics").
    static inline QString picturesFolder;
    static QString picturesBase();
    static inline const QString LIST_FILE = QStringLiteral("GameOverPicsData.xml");
    static inline const QString DEFAULT_TEASE =
        QStringLiteral("My 97 year old granny drives better than that.");

    // The random ratio of the picture and tease line drawn, in [0, 1) (tests fix it).
    static inline std::function<double()> random;

    // The shareable picture's join points: told the outcome, and asked for the picture on save.
    static inline std::function<void(bool won)> initSharableImage;
    static inline std::function<void(quint32 pictureNumber, const QString& teaseLine)> loadSharableImage;

    GameOverScreen();
    ~GameOverScreen() override;

    static void registerPopUp();

    void show() override;
    void hide() override;
    void dispose() override;
    // Works out, shows and books the outcome (show() runs it once).
    void updateScreen();

    // The buttons' actions.
    void onFacebook();
    void onTwitter();
    void onSave();
    void onBackToLobby();
    // An extension response of the multiplayer client ("dbr" with "id" 3 fills the panel).
    void onExtensionResponse(const QString& command, const kf::proto::DataObject& params);
    // The picture list's text (tests hand one in).
    void onPictureList(const QByteArray& xml);

    bool won() const { return m_won; }
    bool draw() const { return m_draw; }
    bool isBooked() const { return m_booked; }
    quint32 pictureNumber() const { return m_pictureNumber; }
    const QString& teaseLine() const { return m_teaseLine; }
    QString pictureSource() const { return m_pictureSource; }

    kf::Image* ribbon() const { return m_ribbon; }
    kf::TextField* ribbonText() const { return m_ribbonText; }
    kf::Image* bubble() const { return m_bubble; }
    kf::TextField* bubbleText() const { return m_bubbleText; }
    kf::Image* picture() const { return m_picture; }
    kf::TextField* loadingText() const { return m_loading; }
    ScoreCard* myCard() const { return m_myCard; }
    ScoreCard* oppCard() const { return m_oppCard; }
    kf::Button* facebookButton() const { return m_facebook; }
    kf::Button* twitterButton() const { return m_twitter; }
    kf::Button* saveButton() const { return m_save; }
    kf::Button* backButton() const { return m_back; }
    PlayerActivity* playerActivity() const { return m_activity; }

private:
    enum class Outcome { Win, Loss, Draw };
    void build();
    void setUp(Outcome outcome);
    void fillCards();
    void placePicture();
    void loadPicture(const QString& file);
    void logButton(const QString& name, const QString& tapLabel = {});
    void listenForResponses(bool on);

    bool m_won = false;
    bool m_draw = false;
    bool m_booked = false;
    bool m_shown = false;
    bool m_closing = false;
    quint32 m_pictureNumber = 0;
    QString m_teaseLine;
    QString m_pictureSource;
    bool m_pictureLoaded = false;

    kf::Image* m_bg = nullptr;
    kf::TextField* m_loading = nullptr;
    kf::Image* m_picture = nullptr;
    kf::Image* m_bubble = nullptr;
    kf::TextField* m_bubbleText = nullptr;
    ScoreCard* m_myCard = nullptr;
    ScoreCard* m_oppCard = nullptr;
    kf::Image* m_ribbon = nullptr;
    kf::TextField* m_ribbonText = nullptr;
    kf::Button* m_facebook = nullptr;
    kf::Button* m_twitter = nullptr;
    kf::Button* m_save = nullptr;
    kf::Button* m_back = nullptr;
    PlayerActivity* m_activity = nullptr;
    QPointer<kf::RemoteLoader> m_listLoader;
    QPointer<kf::RemoteLoader> m_pictureLoader;
};

} // namespace gameover
