#pragma once

// Packs rectangles onto pages of at most maxSize x maxSize pixels with a gap of `padding` pixels
// between any two rectangles and between a rectangle and the page edge.
//
// Shelf packing: the items are sorted by height (tallest first) and laid left to right in rows;
// a new row starts when the next item does not fit the page width, a new page when it does not fit
// the page height. The page width is chosen among a few candidates to keep the first page small and
// roughly square; every page is then cropped to what it uses (no power-of-two sizes).

#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

namespace kf {

class AtlasPacker {
public:
    struct Placement {
        int page = -1;
        QRect rect; // inside the page
    };
    struct Result {
        bool ok = false;
        QString error;
        int badItem = -1;              // the item that cannot be placed
        QVector<Placement> placements; // one per item, in the order of the input
        QVector<QSize> pageSizes;
    };

    static Result pack(const QVector<QSize>& sizes, int maxSize = 2048, int padding = 2);

private:
    static Result packWithWidth(const QVector<QSize>& sizes, const QVector<int>& order, int width,
                                int maxSize, int padding);
};

} // namespace kf
