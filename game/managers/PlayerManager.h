#pragma once

// The backend player statistics. Without a backend service nothing is posted.
class PlayerManager {
public:
    PlayerManager() = default;
    virtual ~PlayerManager() = default;

    virtual void postScore() {}
};
