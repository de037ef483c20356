#pragma once

#include <QString>

// The analytics tracker. Until an analytics service is wired in it is unavailable, and every
// tracking call is skipped.
class GATracker {
public:
    GATracker() = default;

    static bool isAvailable() { return s_available; }
    static void trackPageView(const QString& viewName) {
        if (!s_available)
            return;
        (void)viewName;
    }
    static void trackButtonTaps(const QString& cat, const QString& event, const QString& btnID, int value = -1) {
        if (!s_available)
            return;
        (void)cat, (void)event, (void)btnID, (void)value;
    }
    static void trackConnection(const QString& event, int value = -1) {
        if (!s_available)
            return;
        (void)event, (void)value;
    }

private:
    static inline bool s_available = false;
};
