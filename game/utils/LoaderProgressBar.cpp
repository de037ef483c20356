/*
 * Stacks two pictures and masks the upper one with a quad whose horizontal scale is the only
 * record of the ratio, so reading and writing the bar both go through that quad.
 */
#include "game/utils/LoaderProgressBar.h"

#include "engine/display/Image.h"
#include "engine/display/Quad.h"

#include <cmath>

LoaderProgressBar::LoaderProgressBar(const QPixmap& back, const QPixmap& fill, QObject* parent)
    : kf::Sprite(parent) {
    m_back = new kf::Image(back);
    m_fill = new kf::Image(fill);
    m_mask = new kf::Quad(MASK_WIDTH, MASK_HEIGHT, Qt::black);
    m_mask->setScaleX(0);
    addChild(m_back);
    addChild(m_fill);
    // The mask is drawn in the fill's space and is not part of the tree.
    m_fill->setMask(m_mask);
}

LoaderProgressBar::~LoaderProgressBar() {
    delete m_mask;
}

double LoaderProgressBar::ratio() const {
    return m_mask ? m_mask->scaleX() : 0.0;
}

void LoaderProgressBar::setRatio(double ratio) {
    if (m_mask)
        m_mask->setScaleX(std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0.0);
}

// The fill lets go of the mask before the mask is deleted, so it is not left with a dangling
// pointer. With the pointers nulled, later writes are ignored and ratio() gives 0.
void LoaderProgressBar::disposeBar() {
    if (m_fill)
        m_fill->setMask(nullptr);
    delete m_mask;
    m_mask = nullptr;
    m_fill = nullptr;
    m_back = nullptr;
    removeChildren(true);
}
