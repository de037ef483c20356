#include "engine/display/Stage.h"
#include "engine/display/StageView.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kf::Stage stage;
    kf::StageView view(&stage);
    view.setWindowTitle(QStringLiteral("Kestrel Field"));
    view.resize(kf::Stage::Width, kf::Stage::Height);
    view.show();
    return app.exec();
}
