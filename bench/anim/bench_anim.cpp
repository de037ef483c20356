// Cost of one frame of the juggler with 2,000 running tweens, each driving three properties of
// its own target, endlessly and back and forth. Prints microseconds per frame.

#include "engine/anim/Juggler.h"
#include "engine/anim/Tween.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
class Target : public QObject {
    Q_OBJECT
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double alpha MEMBER alpha)
public:
    double x = 0, y = 0, alpha = 1;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr int kTweens = 2000;
    constexpr int kFrames = 2000;
    kf::Juggler juggler;
    std::vector<std::unique_ptr<Target>> targets;
    for (int i = 0; i < kTweens; ++i) {
        targets.push_back(std::make_unique<Target>());
        juggler.tween(targets.back().get(), 1.0 + (i % 7) * 0.1)
            ->animate("x", 100 + i)
            ->animate("y", 50)
            ->animate("alpha", 0.3)
            ->ease(kf::Ease::BackOut)
            ->repeatCount(0)
            ->reverse(true);
    }
    for (int i = 0; i < 60; ++i) // warm up
        juggler.advanceTime(1.0 / 60);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kFrames; ++i)
        juggler.advanceTime(1.0 / 60);
    const double us = timer.nsecsElapsed() / 1000.0 / kFrames;
    std::printf("juggler: %d tweens x 3 properties: %.1f us/frame (%.3f us per tween)\n", kTweens, us,
                us / kTweens);
    return juggler.count() == kTweens ? 0 : 1;
}

#include "bench_anim.moc"
