// zelkora [FILE]: the desktop program. One copy runs per user and data folder; a later start
// hands its FILE to that copy and ends. --help and --version need no display.
#include <QApplication>
#include <QFileInfo>

#include "core/persistence/local_store_path.hpp"
#include "host/app_session.hpp"
#include "host/command_line.hpp"
#include "host/first_frame_probe.hpp"
#include "host/single_copy.hpp"
#include "ui/main_window.hpp"

int main(int argc, char** argv) {
    zelkora::CommandLine line = zelkora::readCommandLine(argc, argv);
    if (line.exitStatus) return *line.exitStatus;

    zelkora::installFatalStartHandler();
    int qtArgc = static_cast<int>(line.qtArguments.size()) - 1;
    QApplication app(qtArgc, line.qtArguments.data());
    zelkora::requireWindowSystem();
    zelkora::removeFatalStartHandler();

    std::optional<QString> file;
    if (line.file) file = QFileInfo(QString::fromLocal8Bit(line.file->c_str())).absoluteFilePath();

    zelkora::SingleCopy single(zelkora::SingleCopy::serverPathFor(zelkora::localStorePath()));
    if (single.start(file) == zelkora::SingleCopy::Start::HandedOver) return 0;

    // The remembered state first, then the file through the program's own open workflow.
    zelkora::AppSession session(app);
    QObject::connect(&single, &zelkora::SingleCopy::handedOver, &app, [&session](const QString& handed) {
        session.bringToFront();
        if (!handed.isEmpty()) session.openFile(handed);
    });
    single.answerLaterStarts();
    zelkora::first_frame::watchIfAsked(session.window());
    session.window().show();
    if (file) session.openFile(*file);
    return app.exec();
}
