// The one QApplication that the widget and rasteriser benchmarks share, whichever runs first.
#pragma once

#include <QApplication>
#include <QCoreApplication>

namespace zelkora::bench {

inline void ensureBenchApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "zelkora-bench-gui";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

}  // namespace zelkora::bench
