// Lets the window work for a while (layouts, deferred paints, answers on the event loop) before a
// picture is taken.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace zelkora {

inline void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

}  // namespace zelkora
