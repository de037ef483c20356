/*
 * Places rectangles in rows on pages by trying several page widths and keeping the best outcome.
 * Each item is first checked against the largest page, and the later steps rely on that check. The
 * items are then ordered by height through an index list, and packWithWidth lays the same order
 * out once for each candidate width.
 */
#include "tools/atlas/AtlasPacker.h"

#include <algorithm>
#include <cmath>

namespace kf {

AtlasPacker::Result AtlasPacker::pack(const QVector<QSize>& sizes, int maxSize, int padding) {
    Result bad;
    // The space left between the page's two edge gaps: 2044 pixels for a 2048 page with a padding
    // of 2.
    const int room = maxSize - 2 * padding;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSize s = sizes.at(i);
        // Set before the checks so that both error returns carry the index.
        bad.badItem = i;
        if (s.width() <= 0 || s.height() <= 0) {
            bad.error = QString("item %1 has no area").arg(i);
            return bad;
        }
        if (s.width() > room || s.height() > room) {
            bad.error = QString("item %1 (%2x%3) does not fit a %4x%4 page with %5 px padding")
                            .arg(i)
                            .arg(s.width())
                            .arg(s.height())
                            .arg(maxSize)
                            .arg(padding);
            return bad;
        }
    }
    bad.badItem = -1;
    if (sizes.isEmpty()) {
        Result empty;
        empty.ok = true;
        return empty;
    }

    // Indexes are sorted instead of the sizes, so placements can be stored in input order. The
    // stable sort keeps equal sizes in that order too, which makes the result repeatable.
    QVector<int> order(sizes.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (sizes[a].height() != sizes[b].height())
            return sizes[a].height() > sizes[b].height();
        return sizes[a].width() > sizes[b].width();
    });

    qint64 area = 0;
    int widest = 0;
    for (const QSize& s : sizes) {
        area += qint64(s.width() + padding) * (s.height() + padding);
        // The narrowest page that holds the widest item. The room check above keeps it within
        // maxSize, as std::clamp needs a lower bound no greater than the upper one.
        widest = std::max(widest, s.width() + 2 * padding);
    }
    // Candidate widths around the square root of the area; keep the one with the fewest pages and
    // then the smallest first page.
    const int square = int(std::ceil(std::sqrt(double(area))));
    QVector<int> widths;
    // Two 100x100 items with a padding of 2 have an area of 20808, so square is 145 and the first
    // width is 130 + 2 = 132. That stacks them on a 104x206 page; a width of 292 puts them side by
    // side on 206x104, which is no smaller, so the earlier result stays.
    for (double f : {0.9, 1.0, 1.1, 1.25, 1.5, 2.0})
        widths.append(std::clamp(int(square * f) + padding, widest, maxSize));
    widths.append(maxSize);

    Result best;
    qint64 bestArea = 0;
    for (int w : widths) {
        Result r = packWithWidth(sizes, order, w, maxSize, padding);
        const qint64 firstArea = qint64(r.pageSizes[0].width()) * r.pageSizes[0].height();
        if (!best.ok || r.pageSizes.size() < best.pageSizes.size() ||
            (r.pageSizes.size() == best.pageSizes.size() && firstArea < bestArea)) {
            best = r;
            bestArea = firstArea;
        }
    }
    return best;
}

AtlasPacker::Result AtlasPacker::packWithWidth(const QVector<QSize>& sizes, const QVector<int>& order,
                                               int width, int maxSize, int padding) {
    Result r;
    r.ok = true;
    r.placements.resize(sizes.size());
    int page = 0, x = padding, y = padding, rowHeight = 0, usedW = 0, usedH = 0;
    auto closePage = [&] { r.pageSizes.append(QSize(usedW + padding, usedH + padding)); };
    for (int index : order) {
        const QSize s = sizes.at(index);
        // The right-hand gap is counted as well. As the width is at least `widest`, an item at the
        // start of a row fits, so no row is left empty.
        if (x + s.width() + padding > width) { // next row
            x = padding;
            y += rowHeight + padding;
            rowHeight = 0;
        }
        // Items arrive tallest first, so once a row's first item fits the page height the rest of
        // the row does too, and a page can break only at the start of a row.
        if (y + s.height() + padding > maxSize) { // next page
            closePage();
            ++page;
            x = y = padding;
            rowHeight = usedW = usedH = 0;
        }
        r.placements[index] = {page, QRect(QPoint(x, y), s)};
        x += s.width() + padding;
        rowHeight = std::max(rowHeight, s.height());
        // x already includes the gap after the item, so it is taken off here; closePage adds a
        // single gap back at the right and bottom edges.
        usedW = std::max(usedW, x - padding);
        usedH = std::max(usedH, y + s.height());
    }
    closePage();
    return r;
}

} // namespace kf
