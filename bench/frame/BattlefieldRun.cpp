/*
 * Drives the whole game on hand-advanced time, from start-up through the login into the
 * single-player section, then builds, draws and hashes levels on request. The constructor does the
 * entire start-up and returns early if a stage fails, which leaves m_ready false and makes
 * buildLevel refuse. Game time lives in m_seconds: frame() raises it and advances the frame clock,
 * while the application clock reads it. Loading still depends on real time and the event loop, so
 * start-up mixes frames with event processing. Match settings and pop-ups are reached through
 * statics, shared by the whole process.
 */
#include "BattlefieldRun.h"

#include "engine/anim/FrameClock.h"
#include "engine/anim/Juggler.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/Button.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/LocalStore.h"
#include "engine/runtime/NetworkInfo.h"
#include "engine/sound/SoundManager.h"
#include "engine/ui/TextInput.h"
#include "game/core/KestrelField.h"
#include "game/core/Root.h"
#include "game/data/GameData.h"
#include "game/data/PopUps.h"
#include "game/data/UIStates.h"
#include "game/managers/PopUpManager.h"
#include "game/managers/PracticeManager.h"
#include "game/managers/SoundsManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/login/LoginScreen.h"
#include "game/ui/uistates/singleplayer/SinglePlayerScreen.h"
#include "game/ui/uistates/singleplayer/SinglePlayerSection.h"
#include "game/utils/Utils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {
// Match types by map name prefix, in the order the maps are listed.
struct Family {
    const char* prefix;
    qint32 matchType;
};
constexpr Family kFamilies[] = {
    {"singleplayer_map_", 4}, {"coins_map_", 0}, {"trophy_map_", 1}, {"one_on_one_map_", 5}};

// Records only the fields that were visible, so capture can show exactly those again and leave
// already hidden ones hidden.
void hideTextFields(kf::DisplayObject* object, QList<kf::DisplayObject*>& hidden) {
    if (qobject_cast<kf::TextField*>(object) && object->visible()) {
        object->setVisible(false);
        hidden.append(object);
    }
    for (kf::DisplayObject* child : object->children())
        hideTextFields(child, hidden);
}
} // namespace

QList<BattlefieldRun::Map> BattlefieldRun::mapsIn(const QString& folder) {
    QList<Map> maps;
    QList<std::pair<int, Map>> numbered;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.tmx")}, QDir::Files);
    for (const QString& file : files) {
        const QString name = file.chopped(4);
        // This map has no number to sort by; it goes straight into the result, ahead of the sorted
        // ones.
        if (name == QLatin1String("practice_map")) {
            maps.append({name, 2, 0});
            continue;
        }
        for (int family = 0; family < int(std::size(kFamilies)); ++family) {
            const QString prefix = QString::fromLatin1(kFamilies[family].prefix);
            bool ok = false;
            // toUInt accepts the rest of the name only if all of it is a number: coins_map_12
            // gives 12, coins_map_old is dropped.
            const uint number = name.startsWith(prefix) ? name.mid(prefix.size()).toUInt(&ok) : 0;
            if (ok)
                numbered.append({family, Map{name, kFamilies[family].matchType, number}});
        }
    }
    // Table position first, then number. The numeric comparison puts map 2 before map 10, which
    // order by name would reverse.
    std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.number < b.second.number;
    });
    for (const auto& entry : numbered)
        maps.append(entry.second);
    return maps;
}

BattlefieldRun::BattlefieldRun() {
    // Must precede the store opened below, so that its values land in the temporary folder.
    kf::LocalStore::setFolder(m_data.path());
    // A returning player: the onboarding (the practice arena's objectives) is done, so no
    // onboarding page stands over the levels.
    kf::LocalStore store(Utils::STORE_NAME);
    store.setValue(QStringLiteral("practiceObjective"), double(PracticeManager::TOTAL_OBJECTIVES));
    store.flush();
    // The sum stays in seconds and is rounded only when read, so errors do not build up: frames 1,
    // 2 and 3 read 17, 33 and 50 ms.
    kf::Application::setClock([this] { return qint64(std::llround(m_seconds * 1000)); });
    kf::NetworkInfo::setForcedAnswer(false);
    auto* sounds = new kf::SoundManager(nullptr, kf::SoundManager::Output::Null);
    SoundsManager::setSoundManager(sounds);
    // Constant answers replace random ones here and in the section, so that those choices repeat
    // from run to run.
    SoundsManager::setRandom([] { return 0.25; });
    SinglePlayerSection::random = [] { return 0.5; };

    m_stage = std::make_unique<kf::Stage>();
    m_clock = std::make_unique<kf::FrameClock>(kf::FrameClock::Mode::Manual);
    // Qt calls slots in connection order, so tweens advance before any handler the game later
    // connects to this signal.
    QObject::connect(m_clock.get(), &kf::FrameClock::frame, &kf::Juggler::main(), &kf::Juggler::advanceTime);
    m_game = std::make_unique<KestrelField>(m_stage.get(), m_clock.get());

    // The splash, then the shared folders load and Root starts.
    QElapsedTimer waited;
    waited.start();
    // The limit is 60 s of real time, because game time runs as fast as the loop turns and says
    // nothing about loading.
    while (!m_game->root()->isStarted() && waited.elapsed() < 60000) {
        frame();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (!m_game->root()->isStarted())
        return;
    UIManager* ui = m_game->root()->uiManager();
    if (!ui || ui->uiMachine().current != UIStates::MENU_SECTION_STATE)
        return;
    // The map comes in and the first-start login screen with it; the player enters a name and
    // "ENTER" (a guest, offline), and its bubble goes.
    for (double t = 0; t < 10 && !loginShown(); t += Frame) {
        frame();
        settle();
    }
    auto* login = qobject_cast<LoginScreen*>(PopUpManager::popUp(PopUps::LOGIN_SCREEN));
    if (!login || !login->visible())
        return;
    // The button's centre is read only after the form's delay and duration have passed, because
    // the tap is aimed at that point.
    advance(LoginScreen::FORM_DELAY + LoginScreen::FORM_SECONDS);
    login->nameField()->setText(QStringLiteral("Bench"));
    const QPointF enter = login->enterButton()->bounds(nullptr).center();
    // Began and Ended with the same touch id and point make one tap.
    m_stage->injectTouch(0, kf::TouchPhase::Began, enter);
    m_stage->injectTouch(0, kf::TouchPhase::Ended, enter);
    advance(5);
    if (PopUpManager::popUp(PopUps::LOGIN_SCREEN) || !GameData::isGameStarted)
        return;

    // The menu hands over to the section, which loads its own folders and builds a first level.
    GameData::CURRENT_MATCH_TYPE = 2;
    ui->uiMachine().setState(UIStates::SINGLEPLAYER_SECTION_STATE);
    waited.restart();
    // The wait also ends at once if there is no section.
    while (section() && !section()->screen() && waited.elapsed() < 60000) {
        frame();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    advance(1.5); // the loading card's close
    // Taken before removeLevel, which removes the very screen this tests for.
    m_ready = section() && section()->screen();
    removeLevel();
}

// Runs while the stage and game still exist, so pending deletes finish first. The members then go
// in reverse order: the game before the clock and stage whose raw pointers it was given.
BattlefieldRun::~BattlefieldRun() {
    removeLevel();
    settle();
}

// Returns null until the game, its root and the UI manager exist, so callers must check. The cast
// relies on this state being a SinglePlayerSection.
SinglePlayerSection* BattlefieldRun::section() const {
    UIManager* ui = m_game && m_game->root() ? m_game->root()->uiManager() : nullptr;
    return ui ? static_cast<SinglePlayerSection*>(ui->state(UIStates::SINGLEPLAYER_SECTION_STATE)) : nullptr;
}

bool BattlefieldRun::buildLevel(const Map& map) {
    SinglePlayerSection* s = section();
    if (!m_ready || !s)
        return false;
    // The old level goes first. loadGameScreen takes no map, so the match type and number are put
    // into GameData before the call.
    removeLevel();
    GameData::CURRENT_MATCH_TYPE = map.matchType;
    GameData::currentMapNumber = map.number;
    PopUpManager::destroyPopUp(PopUps::ASSETS_LOADING_POPUP);
    s->loadGameScreen();
    // The player closes the objectives card; the level starts as its "close" starts it.
    PopUpManager::destroyPopUp(PopUps::OBJECTIVES_POPUP);
    s->onObjectivePopup();
    settle();
    return s->screen() && s->isGameScreenLoaded();
}

// Does nothing to the section when no level stands, so it can be called repeatedly; settling lets
// deferred deletes finish before another level is built.
void BattlefieldRun::removeLevel() {
    if (SinglePlayerSection* s = section(); s && s->screen())
        s->removeGameScreen();
    PopUpManager::destroyPopUp(PopUps::SINGLE_PLAYER_GAME_OVER_POPUP);
    settle();
}

bool BattlefieldRun::loginShown() const {
    const PopUp* login = PopUpManager::popUp(PopUps::LOGIN_SCREEN);
    return login && login->visible();
}

void BattlefieldRun::frame() {
    // Raised before the clock advances, so that handlers run by this frame already read the new
    // time.
    m_seconds += Frame;
    m_clock->advance(Frame);
}

void BattlefieldRun::advance(double seconds) {
    // The small tolerance stops rounding in the sum of t from adding a frame: 1.5 s gives 90. A
    // part frame counts as whole, so 0.02 s gives 2.
    for (double t = 0; t < seconds - 1e-9; t += Frame) {
        frame();
        settle();
    }
}

void BattlefieldRun::settle() {
    // Deferred deletes are requested explicitly because processEvents can leave them pending when
    // no event loop is running around it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

QImage BattlefieldRun::firstFrame() {
    SinglePlayerSection* s = section();
    if (!s)
        return {};
    // Calls the section directly instead of frame(), so m_seconds and the frame clock stay put.
    s->update(Frame);
    return capture();
}

QImage BattlefieldRun::capture() {
    QList<kf::DisplayObject*> hidden;
    hideTextFields(m_stage.get(), hidden);
    // Magenta first: a pixel the frame leaves unpainted shows.
    QImage image(kf::Stage::Width, kf::Stage::Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 0, 255));
    m_stage->render(image);
    for (kf::DisplayObject* object : hidden)
        object->setVisible(true);
    return image;
}

QString BattlefieldRun::digest(const QImage& frame) {
    // One fixed format makes equal pixels hash alike however the image was stored.
    const QImage pixels = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes width * 4 bytes per row, leaving out any bytes after the last pixel. The dimensions
    // themselves are not hashed.
    for (int y = 0; y < pixels.height(); ++y)
        hash.addData(QByteArrayView(pixels.constScanLine(y), qsizetype(pixels.width()) * 4));
    return QString::fromLatin1(hash.result().toHex());
}

// Only the difference between two calls is meaningful. 2 s and 500,000,000 ns give 2500.
double BattlefieldRun::cpuMillis() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
