// Frame cost of a long scrolling list: a thousand rows (a picture, a name and a button each, as
// the online-users list has them) in a 635 x 458 view, flicked from the top to the bottom in
// steps of one frame, each frame scrolled and rendered headless. Prints milliseconds per frame,
// the rows made by the end, and the same figures for a plain container holding all thousand rows
// for comparison.
#include "engine/anim/Juggler.h"
#include "engine/display/Button.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/ui/ScrollList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThreadPool>

#include <cstdio>

namespace {
// Paints rounded boxes as textures, builds identical rows from them, and scrolls those rows
// through two containers: a ScrollList that asks a factory for its rows, and a clipped Sprite that
// holds them all from the start. The timing loop in main knows neither container; it gets one
// callback that moves the content and another that tells how many rows exist.
kf::Texture picture(int w, int h, QColor fill) {
    QPixmap p(w, h);
    // A new QPixmap has undefined contents, so without this fill the corners outside the rounded
    // box could show garbage.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(0x24, 0x37, 0xAA), 3));
    // The 3 px pen reaches 1.5 px beyond the rectangle, so the inset of 2 keeps the whole outline
    // inside the pixmap.
    painter.drawRoundedRect(2, 2, w - 4, h - 4, 10, 10);
    return kf::Texture(p);
}

// Both containers get their rows from here, so their drawing work per row matches. The offsets
// centre each part in the 90 px background: 12 + 66 + 12 for the picture, 25 + 40 + 25 for the
// name, 20 + 50 + 20 for the button.
kf::DisplayObject* makeRow(const kf::Texture& bg, const kf::Texture& pic, const kf::Texture& btn, int i) {
    auto* row = new kf::Sprite;
    row->addChild(new kf::Image(bg));
    auto* face = new kf::Image(pic);
    face->setPosition(12, 12);
    row->addChild(face);
    auto* name = new kf::TextField(260, 40, QStringLiteral("Player %1").arg(i));
    name->setPosition(100, 25);
    name->setFontSize(23);
    name->setHAlign(Qt::AlignLeft);
    row->addChild(name);
    auto* play = new kf::Button(btn, QStringLiteral("PLAY WITH ME"));
    play->setPosition(440, 20);
    row->addChild(play);
    return row;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Jobs sent to the global pool now run one at a time instead of in parallel with each other.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const kf::Texture bg = picture(620, 90, QColor(0xF5, 0xEC, 0xD7));
    const kf::Texture pic = picture(66, 66, QColor(0x8E, 0x9C, 0xA8));
    const kf::Texture btn = picture(170, 50, QColor(0x7D, 0x8A, 0x3A));

    auto run = [&](const char* label, kf::Stage& stage, const std::function<void(double)>& scrollTo,
                   double distance, const std::function<int()>& made) {
        const int frames = 240;
        stage.renderToImage(); // warm-up
        QElapsedTimer timer;
        timer.start();
        qint64 scrollNs = 0;
        // Counting from 1 makes every frame move and the last one land exactly on distance. For
        // 1000 rows in the plain container that is 95542 / 240, about 398 px a frame, so roughly
        // four new rows come into view each time.
        for (int f = 1; f <= frames; ++f) {
            QElapsedTimer s;
            s.start();
            scrollTo(distance * f / frames);
            scrollNs += s.nsecsElapsed();
            stage.renderToImage();
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6 / frames;
        std::printf("scroll list: %s, %d rows, %.2f ms/frame (%.2f ms of it scrolling), %d rows made\n",
                    label, count, ms, double(scrollNs) / 1e6 / frames, made());
    };

    {
        kf::Stage stage;
        auto* list = new kf::ScrollList(635, 458);
        list->setPosition(320, 130);
        list->setGap(6);
        // The textures are captured by reference, which holds because they are locals of main and
        // outlive this block's stage and list.
        list->setRendererFactory(
            [&](const QVariant& item, int) { return makeRow(bg, pic, btn, item.toInt()); });
        QVariantList items;
        for (int i = 0; i < count; ++i)
            items << i;
        QElapsedTimer fill;
        fill.start();
        list->setItems(items);
        std::printf("scroll list: filled with %d items in %.2f ms\n", count,
                    double(fill.nsecsElapsed()) / 1e6);
        stage.addChild(list);
        run(
            "ScrollList", stage, [list](double y) { list->setVerticalScrollPosition(y); },
            list->maxVerticalScrollPosition(), [list] { return list->rendererCount(); });
    }
    {
        kf::Stage stage;
        auto* view = new kf::Sprite;
        view->setPosition(320, 130);
        view->setClipRect(QRectF(0, 0, 635, 458));
        auto* content = new kf::Sprite;
        view->addChild(content);
        for (int i = 0; i < count; ++i) {
            kf::DisplayObject* row = makeRow(bg, pic, btn, i);
            // 96 is the 90 px row plus the 6 px gap given to the ScrollList, so row 10 starts at
            // 960.
            row->setY(i * 96.0);
            content->addChild(row);
        }
        stage.addChild(view);
        // Scrolling down by y means moving the content up, hence the minus sign; the clip
        // rectangle stays on the parent and does not move.
        run(
            "every row in one clipped container", stage, [content](double y) { content->setY(-y); },
            count * 96.0 - 458, [count] { return count; });
    }
    return 0;
}
