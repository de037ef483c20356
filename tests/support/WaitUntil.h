#pragma once

#include <functional>

// Runs the event loop until the condition holds or the time is up (false then): woken by every
// event and a 5 ms tick, rather than polling in steps of 10 ms, so that a round trip costs what it
// costs.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
