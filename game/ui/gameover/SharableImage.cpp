/*
 * Turns a settled match result into one bitmap and hands it to a save function. joinResult()
 * installs the hooks; from then on the result drives the work: init() copies the match figures
 * from GameData, loadImage() queues the pictures on a RemoteLoader, and its completed signal leads
 * through onCompleted() and compose() to save(). m_loader, m_composed and m_saved record how far a
 * composer has got and decide what a further request does. init() has to run before loadImage(),
 * which picks files by the recorded match type and tanks.
 */
#include "game/ui/gameover/SharableImage.h"

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/TextField.h"
#include "engine/net/NetUser.h"
#include "engine/runtime/RemoteLoader.h"
#include "game/data/Constants.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/managers/PopUpManager.h"
#include "game/states/ServerValues.h"
#include "game/ui/gameover/GameOverScreen.h"
#include "game/ui/loading/AssetsLoadingPopUp.h"
#include "game/ui/popup/PopUp.h"
#include "game/ui/popup/PopUpParts.h"
#include "game/utils/Log.h"
#include "game/utils/Utils.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {
constexpr double TankScale = 0.6;
// The room between the two players' plates for the comic picture.
constexpr double ComicMaxWidth = 550;
// 2 degrees anticlockwise.
constexpr double TeaseRotation = -2.0 * M_PI / 180.0;

QString statistics(const SharableImage::Side& side) {
    return QStringLiteral("COINS : %1\nKILLS : %2\nDEATHS : %3")
        .arg(side.coins)
        .arg(side.kills)
        .arg(side.deaths);
}

// A null image adds nothing, which is how a picture that was left out or failed to load drops out
// of the composition without a check in compose().
void addPicture(kf::Sprite* root, const QImage& image, double x, double y, double scale = 1) {
    if (image.isNull())
        return;
    auto* picture = new kf::Image(QPixmap::fromImage(image));
    picture->setPosition(x, y);
    picture->setScale(scale);
    root->addChild(picture);
}

void addText(kf::Sprite* root, const QString& text, const QRectF& box, double size,
             const QColor& color = PopUpParts::ink()) {
    kf::TextField* field = PopUpParts::text(box.width(), box.height(), text, size, true, color);
    field->setPosition(box.x(), box.y());
    root->addChild(field);
}

// The opponent's tank from its user variable, when it names one of the vehicle pictures.
std::optional<quint32> opponentTank() {
    const auto user = GameData::oppUser.value<kf::NetUser>();
    const kf::proto::DataObject uo = user.variable(Constants::USER_OBJECT).toObject();
    bool ok = false;
    // The number is read as a byte first and as an int when that read reports failure. The flag of
    // the last read made then decides: a failed read, a negative number or 5 and above gives no
    // tank.
    qint64 tank = uo.getByte(Constants::USER_TANK_TYPE, 0, &ok);
    if (!ok)
        tank = uo.getInt(Constants::USER_TANK_TYPE, 0, &ok);
    if (!ok || tank < 0 || tank >= qint64(SharableImage::VEHICLE_PICTURES)) {
        log("SharableImage", "the opponent's tank names no vehicle picture: left out");
        return std::nullopt;
    }
    return quint32(tank);
}

std::optional<quint32> ownTank() {
    if (GameData::currentTankNum < SharableImage::VEHICLE_PICTURES)
        return GameData::currentTankNum;
    log("SharableImage", "the player's tank names no vehicle picture: left out");
    return std::nullopt;
}
} // namespace

SharableImage::SharableImage(QObject* parent) : QObject(parent) {}

// The hooks capture nothing and look the result up when called, so one installation serves later
// results too.
void SharableImage::joinResult() {
    gameover::GameOverScreen::initSharableImage = [](bool won) {
        PopUp* result = PopUpManager::popUp(PopUps::GAME_OVER_POPUP);
        if (!result) {
            log("SharableImage", "no result to compose a picture of");
            return;
        }
        // A result that reports its outcome again has its existing composer initialised anew, so
        // ofResult() keeps finding a single child.
        SharableImage* image = ofResult();
        if (!image)
            image = new SharableImage(result);
        image->init(won);
    };
    gameover::GameOverScreen::loadSharableImage = [](quint32 pictureNumber, const QString& teaseLine) {
        if (SharableImage* image = ofResult())
            image->loadImage(pictureNumber, teaseLine);
    };
    picturesBase = [] { return gameover::GameOverScreen::picturesBase(); };
}

SharableImage* SharableImage::ofResult() {
    PopUp* result = PopUpManager::popUp(PopUps::GAME_OVER_POPUP);
    return result ? result->findChild<SharableImage*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// A result closed during the download takes this child with it, so the running queue is stopped
// here.
SharableImage::~SharableImage() {
    if (m_loader)
        m_loader->abort();
}

QString SharableImage::localFolder() {
    return QDir(kf::AssetManager::assetsRoot()).filePath(QStringLiteral("sharablecontent")) + u'/';
}

QString SharableImage::comicPicture(quint32 matchType, quint32 number) {
    QString prefix;
    if (matchType == Constants::MATCH_COINS)
        prefix = QStringLiteral("coin_pic_");
    else if (matchType == Constants::MATCH_TROPHY)
        prefix = QStringLiteral("trophy_pic_");
    else if (matchType == Constants::MATCH_ONE_ON_ONE)
        prefix = QStringLiteral("one_on_one_pic_");
    else
        return {};
    return prefix + QString::number(number) + QStringLiteral(".png");
}

// The fixed "0" fits because loadImage() passes tanks below VEHICLE_PICTURES: 4, the highest,
// gives "vehicle_05.png".
QString SharableImage::vehiclePicture(quint32 tank) {
    return QStringLiteral("vehicle_0") + QString::number(tank + 1) + QStringLiteral(".png");
}

void SharableImage::init(bool won) {
    // A negative type is recorded as 0; a plain cast would wrap it to a huge number.
    m_matchType = GameData::CURRENT_MATCH_TYPE < 0 ? 0u : quint32(GameData::CURRENT_MATCH_TYPE);
    Side me;
    me.tank = ownTank();
    me.name = GameData::playerProfile ? GameData::playerProfile->displayName() : QString();
    me.coins = GameData::myCoins;
    me.kills = GameData::oppDeaths;
    me.deaths = GameData::myDeaths;
    Side opponent;
    opponent.tank = opponentTank();
    opponent.name = ServerValues::plainName(GameData::oppDisplayName);
    opponent.coins = GameData::oppCoins;
    opponent.kills = GameData::myDeaths;
    opponent.deaths = GameData::oppDeaths;
    // Both sides are copies, so later changes in GameData do not reach the picture. With won false
    // the opponent takes the winner's plate.
    m_winner = won ? me : opponent;
    m_loser = won ? opponent : me;
}

QString SharableImage::sourceOf(const QString& name) const {
    const qsizetype at = m_queued.indexOf(name);
    return at < 0 ? QString() : m_sources.value(at);
}

void SharableImage::loadImage(quint32 picNum, const QString& gameOverTeaseMsg) {
    if (m_saved || m_loader)
        return;
    if (m_composed) {
        // The save was cancelled or failed: the same picture, offered again.
        save();
        return;
    }
    // A line of nothing but spaces counts as none; other text is kept untrimmed.
    m_tease = gameOverTeaseMsg.trimmed().isEmpty() ? DEFAULT_TEASE : gameOverTeaseMsg;
    m_queued.clear();
    m_sources.clear();
    auto queue = [this](const QString& name, const QString& source) {
        m_queued << name;
        m_sources << source;
    };
    // Empty for number 0 and also for a match type that comicPicture() has no prefix for; both
    // lead to a queue without "pic". A coins match with number 3 asks for "coin_pic_3.png".
    const QString comic = picNum > 0 ? comicPicture(m_matchType, picNum) : QString();
    if (!comic.isEmpty()) {
        QString base = picturesBase ? picturesBase() : QString();
        if (base.isEmpty())
            base = QDir(kf::AssetManager::assetsRoot()).filePath(QStringLiteral("gameoverpics"));
        if (!base.endsWith(u'/'))
            base += u'/';
        queue(QStringLiteral("pic"), base + comic);
    } else {
        log(this, "no picture number: the comic picture is left out");
    }
    const QString local = localFolder();
    queue(QStringLiteral("bg"), local + QStringLiteral("share_image_bg.png"));
    queue(QStringLiteral("speechbubble"), local + QStringLiteral("SpeechBubble.png"));
    if (m_winner.tank)
        queue(QStringLiteral("tank1"), local + vehiclePicture(*m_winner.tank));
    if (m_loser.tank)
        queue(QStringLiteral("tank2"), local + vehiclePicture(*m_loser.tank));

    m_loader = new kf::RemoteLoader(this);
    for (int i = 0; i < m_queued.size(); ++i)
        m_loader->add(m_queued[i], m_sources[i], kf::RemoteLoader::Kind::Image);

    PopUpManager::initPopUp(PopUps::ASSETS_LOADING_POPUP,
                            {{QStringLiteral("type"), AssetsLoadingPopUp::BASIC_LOADER}});
    PopUpManager::showPopUp(PopUps::ASSETS_LOADING_POPUP);
    connect(m_loader, &kf::RemoteLoader::progressChanged, this, [](double ratio) {
        log("SharableImage", QStringLiteral("progress: %1").arg(ratio));
        // The overlay is looked up on each signal instead of being captured, so one that has gone
        // in the meantime is skipped and no stale pointer is used.
        if (auto* overlay =
                qobject_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP)))
            overlay->setProgress(ratio);
    });
    connect(m_loader, &kf::RemoteLoader::itemFailed, this,
            [](const QString& name, const QString& source, const QString& reason) {
                log("SharableImage", "error occured with", name, source, reason);
            });
    connect(m_loader, &kf::RemoteLoader::completed, this, &SharableImage::onCompleted);
    // Started last, once the signals are connected, so that even a queue that ends at once reaches
    // onCompleted().
    m_loader->start();
}

void SharableImage::onCompleted() {
    kf::RemoteLoader* loader = m_loader;
    if (!loader)
        return;
    m_composed = true;
    // Whatever failed, the overlay goes: its end is the queue's end.
    if (auto* overlay = qobject_cast<AssetsLoadingPopUp*>(PopUpManager::popUp(PopUps::ASSETS_LOADING_POPUP)))
        overlay->setProgress(1.0);
    m_picture = compose(loader->image(QStringLiteral("bg")), loader->image(QStringLiteral("pic")),
                        loader->image(QStringLiteral("speechbubble")), loader->image(QStringLiteral("tank1")),
                        loader->image(QStringLiteral("tank2")), m_winner, m_loser, m_tease);
    // Cleared before save() so that a request after a cancelled save passes the guard in
    // loadImage() and reaches its m_composed branch. The loader is still emitting its completed
    // signal here, hence deleteLater() and not delete.
    m_loader = nullptr;
    loader->deleteLater();
    save();
}

void SharableImage::save() {
    const QString path = saveImage ? saveImage(m_picture) : Utils::saveImageToDevice(m_picture);
    if (path.isEmpty()) {
        log(this, "the picture was not saved; it is kept for another try");
        return;
    }
    m_saved = true;
    log(this, "picture saved");
}

QImage SharableImage::compose(const QImage& background, const QImage& comic, const QImage& bubble,
                              const QImage& tank1, const QImage& tank2, const Side& winner, const Side& loser,
                              const QString& teaseLine) {
    kf::Sprite root;
    // The order of adding is the order of drawing: the background goes first so that it lies under
    // everything, and the bubble before the tease line written in it.
    addPicture(&root, background, 0, 0);
    // As loaded, shrunk (keeping its shape) when it would reach into the loser's plate.
    const double comicScale = comic.isNull() ? 1.0 : std::min(1.0, ComicMaxWidth / comic.width());
    // A picture 1100 wide gets scale 0.5 and spans 180 to 730, ending just short of the loser's
    // tank at 736; one 400 wide keeps scale 1.
    addPicture(&root, comic, 180, 27, comicScale);
    addPicture(&root, bubble, 167, 306);
    addText(&root, winner.name, QRectF(88, 142, 145, 40), 22);
    addText(&root, statistics(winner), QRectF(32, 200, 180, 120), 20);
    addText(&root, loser.name, QRectF(800, 146, 150, 40), 22);
    addText(&root, statistics(loser), QRectF(740, 205, 212, 109), 20);
    kf::TextField* tease = PopUpParts::text(538, 110, teaseLine.toUpper(), 22, true, Qt::white);
    tease->setPosition(236, 392);
    tease->setRotation(TeaseRotation);
    root.addChild(tease);
    addPicture(&root, tank1, 24, 136, TankScale);
    addPicture(&root, tank2, 736, 136, TankScale);

    // As wide and high as the parts reach from the origin.
    const QRectF reach = root.bounds(&root).united(QRectF(0, 0, 1, 1));
    // Rounded up so that a fractional edge is not cut: a reach of 960.2 gives 961 pixels. The 1 by
    // 1 rectangle united above keeps the bitmap from being empty, and anything left of or above
    // the origin falls outside it.
    QImage out(int(std::ceil(reach.right())), int(std::ceil(reach.bottom())), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill also settles what shows where no part
    // is drawn, as when the background failed to load.
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    root.renderTo(painter, QTransform());
    // Ends painting before the image is handed back, so that no active painter is left on it.
    painter.end();
    return out;
}
