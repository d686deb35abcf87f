// zelkora: the desktop program.
#include <QApplication>

#include "host/app_session.hpp"
#include "ui/main_window.hpp"

int main(int argc, char** argv) {
    zelkora::installFatalStartHandler();
    QApplication app(argc, argv);
    zelkora::requireWindowSystem();
    zelkora::removeFatalStartHandler();

    zelkora::AppSession session(app);
    session.window().show();
    return app.exec();
}
