#include "game/core/Root.h"

#include "engine/assets/AssetManager.h"

#include <QPointer>

namespace {
QPointer<Root> s_root;
QPointer<kf::AssetManager> s_assets;
} // namespace

Root::Root(QObject* parent) : kf::Sprite(parent) {}

Root::~Root() {
    if (s_root == this)
        s_root = nullptr;
}

Root* Root::root() {
    return s_root;
}

kf::AssetManager* Root::assets() {
    return s_assets;
}

kf::AssetManager* Root::currentAssets() {
    return s_assets;
}

void Root::setRoot(Root* root) {
    s_root = root;
}

void Root::setAssets(kf::AssetManager* assets) {
    s_assets = assets;
}
