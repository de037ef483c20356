#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Kestrel Field");
    window.resize(1280, 720);
    window.show();
    return app.exec();
}
