// One keystroke in a nominal field of a 500-row chain: the field reports the number, the store
// writes the chain back and analyses it, the table shows the new values, and the visible part of
// the table is repainted (budget: 16 ms a keystroke).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>

#include "bench_application.hpp"
#include "core/model/chain_factory.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/numeric_field.hpp"
#include "ui/workspace/chain_row_editor.hpp"
#include "ui/workspace/chain_table.hpp"
#include "ui/workspace/chain_table_pane.hpp"

namespace {

using namespace zelkora;

// A chain of mixed rows: every third a hole/shaft fit, the others linear with both directions.
ToleranceChain mixedChain(int rows) {
    ToleranceChain chain = createChain("1", false);
    chain.id = "bench-chain";
    for (int i = 0; i < rows; ++i) {
        ChainRow r = createBlankRow(i + 1);
        r.id = "row-" + std::to_string(i);
        r.partCode = "P-" + std::to_string(i);
        r.description = "Row " + std::to_string(i);
        if (i % 3 == 2) {
            r.itemType = ItemType::ShaftHole;
            r.holeNominal = 10.0 + i * 0.01;
            r.holeTolerance = 0.02;
            r.shaftNominal = 9.98 + i * 0.01;
            r.shaftTolerance = 0.01;
            r.shaftHoleAlign = i % 2 ? ShaftHoleAlign::Center : ShaftHoleAlign::Left;
            r.shaftHoleOrder = ShaftHoleOrder::HoleFirst;
        } else {
            r.nominalDim = 1.0 + i * 0.1;
            r.dimTolerance = 0.05;
            r.direction = i % 2 ? -1 : 1;
        }
        chain.chainRows.push_back(std::move(r));
    }
    return chain;
}

NumericField* linearNominal(ChainRowEditor* editor) {
    for (auto* f : editor->findChildren<NumericField*>())
        if (f->accessibleName() == QStringLiteral("Nominal dimension")) return f;
    return nullptr;
}

void BM_TypeIntoNominal(benchmark::State& state) {
    bench::ensureBenchApplication();
    const int rows = static_cast<int>(state.range(0));
    AppStore store;
    Project project = createProject("Bench", false);
    project.chains[0] = std::make_shared<const ToleranceChain>(mixedChain(rows));
    store.loadProject(std::nullopt, project);

    QWidget window;
    window.resize(1280, 800);
    auto* pane = new ChainTablePane(store, &window);
    pane->setGeometry(0, 0, 1280, 800);
    window.show();
    QCoreApplication::processEvents();

    // A linear row in the middle of the chain, scrolled into view.
    NumericField* field = nullptr;
    // Rows out of view have no editor: each candidate is revealed first.
    for (int i = rows / 2; i < rows && !field; ++i)
        if (ChainRowEditor* editor = pane->table()->revealRow(i)) field = linearNominal(editor);
    if (!field) {
        state.SkipWithError("no linear row");
        return;
    }
    pane->findChild<QScrollArea*>("chainTableScroll")->ensureWidgetVisible(field);
    field->setFocus();
    field->setText(QStringLiteral("8"));
    field->setCursorPosition(1);
    QWidget* viewport = pane->findChild<QScrollArea*>("chainTableScroll")->viewport();
    QCoreApplication::processEvents();

    bool add = true;
    for (auto _ : state) {
        // Alternately a digit and Backspace, so the text stays short.
        QKeyEvent press(QEvent::KeyPress, add ? Qt::Key_1 : Qt::Key_Backspace, Qt::NoModifier,
                        add ? QStringLiteral("1") : QString());
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, add ? Qt::Key_1 : Qt::Key_Backspace, Qt::NoModifier,
                          add ? QStringLiteral("1") : QString());
        QApplication::sendEvent(field, &release);
        viewport->repaint();
        add = !add;
    }
    if (activeRows(store.state()).size() != static_cast<size_t>(rows)) state.SkipWithError("rows changed");
    state.SetLabel(std::to_string(rows) + " rows");
}
BENCHMARK(BM_TypeIntoNominal)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
