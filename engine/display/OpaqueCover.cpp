/*
 * Keeps one process-wide list of living covers: construction adds a cover, destruction removes it,
 * all() returns the list itself.
 */
#include "engine/display/OpaqueCover.h"

namespace kf {

namespace {
QVector<OpaqueCover*>& covers() {
    static QVector<OpaqueCover*> list;
    return list;
}
} // namespace

OpaqueCover::OpaqueCover() {
    covers().append(this);
}

OpaqueCover::~OpaqueCover() {
    covers().removeOne(this);
}

const QVector<OpaqueCover*>& OpaqueCover::all() {
    return covers();
}

} // namespace kf
