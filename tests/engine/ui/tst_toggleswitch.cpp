// The toggle switch of the controls kit: its thumb by state, taps, and the disabled switch.

#include "engine/anim/Juggler.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/ui/ToggleSwitch.h"

#include <QPainter>
#include <QPixmap>
#include <QtTest>

using kf::ToggleSwitch;

namespace {
kf::Texture plain(int w, int h, Qt::GlobalColor color) {
    QPixmap pixmap(w, h);
    pixmap.fill(color);
    return kf::Texture(pixmap);
}
} // namespace

// Each case works on a 100 x 30 track with a 40 x 40 thumb, sizes from which the expected thumb
// positions follow.
class TestToggleSwitch : public QObject {
    Q_OBJECT
    kf::Stage* m_stage = nullptr;
    ToggleSwitch* m_switch = nullptr;
    int m_changes = 0;

    // Separate start and end points allow a touch that begins on the switch and is released
    // elsewhere.
    void tapAt(const QPointF& at, const QPointF& end) {
        m_stage->injectTouch(0, kf::TouchPhase::Began, at);
        m_stage->injectTouch(0, kf::TouchPhase::Ended, end);
    }
    void tap() {
        const QPointF c = m_switch->bounds(nullptr).center();
        tapAt(c, c);
    }
    // Advances the juggler by 0.5 s in ten steps, so that the thumb has finished sliding after a
    // tap.
    static void settle() {
        for (int i = 0; i < 10; ++i)
            kf::Juggler::main().advanceTime(0.05);
    }

private slots:
    void init() {
        kf::Juggler::main().purge();
        m_stage = new kf::Stage(this);
        m_switch = new ToggleSwitch(plain(100, 30, Qt::gray), plain(40, 40, Qt::blue));
        m_switch->setPosition(200, 200);
        m_stage->addChild(m_switch);
        m_changes = 0;
        m_switch->addEventListener(ToggleSwitch::CHANGE, [this](kf::Event&) { ++m_changes; });
    }
    void cleanup() {
        delete m_stage;
        kf::Juggler::main().purge();
    }

    void thumbStandsAtTheEndOfItsState() {
        QVERIFY(!m_switch->isSelected());
        QCOMPARE(m_switch->thumb()->x(), 0.0);
        // The thumb is centred on the lower track: (30 - 40) / 2 = -5.
        QCOMPARE(m_switch->thumb()->y(), -5.0);
        m_switch->setSelected(true);
        // The right end is 100 - 40 = 60. No time has passed, so setSelected puts the thumb there
        // at once, while the taps below are followed by settle().
        QCOMPARE(m_switch->thumb()->x(), 60.0);
        // CHANGE reports the user's taps, not a state set by code.
        QCOMPARE(m_changes, 0);
    }

    void aTapFlipsItAndSendsChange() {
        tap();
        QVERIFY(m_switch->isSelected());
        QCOMPARE(m_changes, 1);
        settle();
        QCOMPARE(m_switch->thumb()->x(), 60.0);
        tap();
        settle();
        QVERIFY(!m_switch->isSelected());
        QCOMPARE(m_switch->thumb()->x(), 0.0);
        QCOMPARE(m_changes, 2);
        // A touch that ends off the switch is no tap.
        tapAt(m_switch->bounds(nullptr).center(), {10, 10});
        QVERIFY(!m_switch->isSelected());
        QCOMPARE(m_changes, 2);
    }

    void aDisabledSwitchKeepsItsState() {
        m_switch->setSelected(true);
        m_switch->setEnabled(false);
        tap();
        QVERIFY(m_switch->isSelected());
        // A tap while disabled neither flips the switch nor sends CHANGE. Code can still set its
        // state beforehand, and enabling it brings back both taps and full alpha.
        QCOMPARE(m_changes, 0);
        QCOMPARE(m_switch->alpha(), ToggleSwitch::AlphaWhenDisabled);
        m_switch->setEnabled(true);
        tap();
        QVERIFY(!m_switch->isSelected());
        QCOMPARE(m_switch->alpha(), 1.0);
    }
};

QTEST_MAIN(TestToggleSwitch)
#include "tst_toggleswitch.moc"
