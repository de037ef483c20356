#pragma once

#include "engine/anim/Animatable.h"

#include <QObject>

// A stand-in for a display object: the numeric properties tweens drive.
class TestTarget : public QObject {
    Q_OBJECT
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double alpha MEMBER alpha)
    Q_PROPERTY(double rotation MEMBER rotation)
    Q_PROPERTY(double scaleX MEMBER scaleX)
    Q_PROPERTY(double scaleY MEMBER scaleY)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(double fixed READ fixedValue)
public:
    using QObject::QObject;
    double fixedValue() const { return 7.0; }

    double x = 0.0;
    double y = 0.0;
    double alpha = 1.0;
    double rotation = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    int count = 0;
    QString name;
};

// Counts the time it is advanced by; a stand-in for a movie clip.
class CountingAnimatable : public QObject, public kf::Animatable {
    Q_OBJECT
public:
    using QObject::QObject;
    void advanceTime(double seconds) override {
        ++calls;
        total += seconds;
        if (onAdvance)
            onAdvance();
    }
    int calls = 0;
    double total = 0.0;
    std::function<void()> onAdvance;
};
