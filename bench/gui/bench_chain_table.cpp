// The whole window with long chains and a large project, as a user meets them: opening a chain of
// many rows until the window has painted (budget: 300 ms at 5,000 rows) and the resident memory
// then (150 MB), one keystroke in a nominal field until the window has repainted what it changed
// (2 ms at 5,000 rows), scrolling the table by a page, and closing the window with a 200 × 50 project (1 s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "bench_application.hpp"
#include "core/model/chain_factory.hpp"
#include "core/persistence/memory_key_value_store.hpp"
#include "core/store/app_store.hpp"
#include "host/app_session.hpp"
#include "large_project.hpp"
#include "ui/main_window.hpp"
#include "ui/workspace/chain_table_pane.hpp"

namespace {

using namespace zelkora;
using Clock = std::chrono::steady_clock;

double residentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

std::unique_ptr<AppSession> openSession() {
    bench::ensureBenchApplication();
    AppSessionOptions options;
    options.kv = std::make_shared<MemoryKeyValueStore>();
    options.readSystemAppearance = false;
    options.startupUpdateCheck = false;
    auto session = std::make_unique<AppSession>(*qApp, options);
    session->window().resize(1280, 800);
    session->window().show();
    QCoreApplication::processEvents();
    return session;
}

Project longChainProject(int rows) {
    Project p = createProject("Bench", false);
    p.chains[0] = std::make_shared<const ToleranceChain>(bench::makeChain(0, rows));
    return p;
}

// Until nothing is queued and the window has painted what it shows.
void settleAndPaint(QWidget& window) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    window.repaint();
}

void BM_OpenLongChain(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    auto session = openSession();
    const Project project = longChainProject(rows);
    const Project empty = longChainProject(0);
    double rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session->store().loadProject(std::nullopt, empty);
        settleAndPaint(session->window());
        state.ResumeTiming();
        session->store().loadProject(std::nullopt, project);
        settleAndPaint(session->window());
        state.PauseTiming();
        rss = residentMb();
        state.ResumeTiming();
    }
    state.counters["rss_MB"] = rss;
    state.SetLabel(std::to_string(rows) + " rows");
}
BENCHMARK(BM_OpenLongChain)->Arg(500)->Arg(1600)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond);

QLineEdit* firstNominal(QWidget& window) {
    for (auto* f : window.findChildren<QLineEdit*>())
        if (f->accessibleName() == QStringLiteral("Nominal dimension") && f->isVisible()) return f;
    return nullptr;
}

void BM_KeystrokeLongChain(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    auto session = openSession();
    session->store().loadProject(std::nullopt, longChainProject(rows));
    settleAndPaint(session->window());
    QLineEdit* field = firstNominal(session->window());
    if (!field) return state.SkipWithError("no nominal field");
    field->setFocus();
    field->setText(QStringLiteral("8"));
    field->setCursorPosition(1);
    settleAndPaint(session->window());
    bool add = true;
    for (auto _ : state) {
        // Alternately a digit and Backspace, so the text stays short.
        const int key = add ? Qt::Key_1 : Qt::Key_Backspace;
        const QString text = add ? QStringLiteral("1") : QString();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &release);
        // What the keystroke marked for repainting is painted as the event loop would: the layout
        // requests first, then the window's update request (no full-window repaint forced).
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        add = !add;
    }
    if (activeRows(session->store().state()).size() != static_cast<size_t>(rows))
        state.SkipWithError("rows changed");
    state.SetLabel(std::to_string(rows) + " rows");
}
BENCHMARK(BM_KeystrokeLongChain)->Arg(500)->Arg(1600)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ScrollLongChain(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    auto session = openSession();
    session->store().loadProject(std::nullopt, longChainProject(rows));
    settleAndPaint(session->window());
    auto* pane = session->window().findChild<ChainTablePane*>();
    if (!pane) return state.SkipWithError("no table");
    QScrollBar* bar = pane->findChild<QScrollArea*>("chainTableScroll")->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + bar->pageStep()) % std::max(1, bar->maximum());
        bar->setValue(value);
        settleAndPaint(session->window());
    }
    state.SetLabel(std::to_string(rows) + " rows");
}
BENCHMARK(BM_ScrollLongChain)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CloseLargeProject(benchmark::State& state) {
    const Project project = bench::makeLargeProject(200, 50);
    for (auto _ : state) {
        state.PauseTiming();
        auto session = openSession();
        session->store().loadProject(std::nullopt, project);
        settleAndPaint(session->window());
        state.ResumeTiming();
        session->window().close();
        session.reset();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CloseLargeProject)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
