#pragma once

#include <QGraphicsEffect>

namespace kf {

class DisplayObject;

// The scene effect of a display object that has a mask or a colour filter (internal to the
// display module): renders the object's subtree off-screen, cuts it by the mask and filters it.
class DisplayEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit DisplayEffect(const DisplayObject* owner) : m_owner(owner) {}

protected:
    void draw(QPainter* painter) override;

private:
    const DisplayObject* m_owner;
};

} // namespace kf
