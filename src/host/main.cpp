// zelkora [FILE]: the desktop program. One copy runs per user and data folder; a later start
// hands its FILE to that copy and ends.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>

#include "core/persistence/local_store_path.hpp"
#include "host/app_session.hpp"
#include "host/single_copy.hpp"
#include "ui/main_window.hpp"

int main(int argc, char** argv) {
    zelkora::installFatalStartHandler();
    QApplication app(argc, argv);
    zelkora::requireWindowSystem();
    zelkora::removeFatalStartHandler();

    const QStringList args = app.arguments().mid(1);
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: zelkora [FILE]\n");
        return 2;
    }
    std::optional<QString> file;
    if (!args.isEmpty()) file = QFileInfo(args.front()).absoluteFilePath();

    zelkora::SingleCopy single(zelkora::SingleCopy::serverPathFor(zelkora::localStorePath()));
    if (single.start(file) == zelkora::SingleCopy::Start::HandedOver) return 0;

    // The remembered state first, then the file through the program's own open workflow.
    zelkora::AppSession session(app);
    QObject::connect(&single, &zelkora::SingleCopy::handedOver, &app, [&session](const QString& handed) {
        session.bringToFront();
        if (!handed.isEmpty()) session.openFile(handed);
    });
    session.window().show();
    if (file) session.openFile(*file);
    return app.exec();
}
