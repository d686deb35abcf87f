#include "shots/dialog_shots.hpp"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <memory>
#include <string>

#include "core/charts/chain_diagram_svg.hpp"
#include "core/model/chain_factory.hpp"
#include "core/store/app_store.hpp"
#include "host/app_session.hpp"
#include "shots/settle.hpp"
#include "ui/dialogs/chain_header_dialog.hpp"
#include "ui/dialogs/date_field.hpp"
#include "ui/dialogs/measurements_dialog.hpp"
#include "ui/kit/svg_image.hpp"
#include "ui/main_window.hpp"
#include "ui/workspace/alignment_menu.hpp"
#include "ui/workspace/distribution_menu.hpp"

namespace zelkora {

namespace {

// The window as it shows now, without its transparency.
QImage windowPicture(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The shown widget of that kind in the window, if any.
template <typename W>
W* shown(QWidget& window) {
    for (W* w : window.findChildren<W*>())
        if (w->isVisible()) return w;
    return nullptr;
}

// The dialog opened through the store, as the window shows it.
QImage dialogPicture(AppStore& store, MainWindow& window, Dialog dialog) {
    store.openDialog(dialog);
    settle(250);
    const QImage image = windowPicture(window);
    store.closeDialog(dialog);
    settle(50);
    return image;
}

// The pop-up open now, pictured and closed.
QImage popupPicture() {
    settle(50);
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return {};
    QImage image = popup->grab().toImage();
    popup->close();
    settle(20);
    return image;
}

// The menu of the first measured part the window shows, if any.
DistributionMenu* measuredMenu(QWidget& window) {
    for (DistributionMenu* m : window.findChildren<DistributionMenu*>())
        if (m->isVisible() && m->distribution().kind == DistributionKind::Measured) return m;
    return nullptr;
}

// The distribution menu of a measured part, then its measurements dialog as opened and with a line
// it refuses added.
bool writeMeasuredShots(MainWindow& window, DistributionMenu& menu,
                        const std::function<bool(const QImage&, const QString&)>& save) {
    menu.showMenu();
    if (!save(popupPicture(), QStringLiteral("distribution-menu"))) return false;
    menu.openMeasurements();
    settle(250);
    auto* dialog = shown<MeasurementsDialog>(window);
    if (!dialog) return true;
    dialog->readNow();
    settle(20);
    if (!save(windowPicture(window), QStringLiteral("measurements"))) return false;
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("measurementsText"))
        ->appendPlainText(QStringLiteral("10.01\n10.0x2\n"));
    dialog->readNow();
    settle(20);
    const bool kept = save(windowPicture(window), QStringLiteral("measurements-refused"));
    delete dialog;
    settle(20);
    return kept;
}

}  // namespace

void loadDialogSample(AppSession& session) {
    AppStore& store = session.store();
    const std::string locale = store.state().locale;
    Project p = createProject("Shots", true, locale);
    ToleranceChain c = *p.chains[0];
    auto values = std::make_shared<std::vector<double>>();
    for (int i = 0; i < 40; ++i)
        values->push_back(c.chainRows[0].nominalDim.value_or(10.0) + 0.004 * ((i * 7) % 11 - 5));
    c.chainRows.edit(0).distribution = {DistributionKind::Measured, 0, values};
    c.header.calculatedInterface = "Cover gasket";
    c.header.date = "2026-06-20";
    c.specification.objectiveType = ObjectiveType::GasketCompression;
    c.specification.gasketNominalGap = 3.0;
    c.specification.gasketTolerance = 0.1;
    c.specification.gasketMinCompressionPct = 15;
    c.specification.gasketMaxCompressionPct = 25;
    for (int i = 3; i < 12; ++i) {
        ChainRow r = createBlankRow(i + 1);
        r.partCode = "P-" + std::to_string(100 + i);
        r.description = "Row " + std::to_string(i + 1);
        if (i % 3 == 0) {
            r.itemType = ItemType::ShaftHole;
            r.holeNominal = 10.0 + i;
            r.holeTolerance = 0.02;
            if (i != 9) r.shaftNominal = 9.95 + i;  // one member left empty
            r.shaftTolerance = 0.01;
            r.shaftPartCode = "S-" + std::to_string(i);
            r.shaftHoleAlign = i == 6 ? ShaftHoleAlign::Left : ShaftHoleAlign::Center;
            if (i == 6) r.shaftHoleOrder = ShaftHoleOrder::ShaftFirst;
        } else if (i != 10) {
            r.nominalDim = 2.5 * i;
            r.dimTolerance = 0.05;
            r.direction = i % 2 ? -1 : 1;
        }
        c.chainRows.push_back(r);
    }
    p.chains[0] = std::make_shared<const ToleranceChain>(c);
    ToleranceChain second = createChain("2", true, locale);
    second.specification.lowerLimit = LimitValue::na();
    second.specification.upperLimit = LimitValue::na();
    p.chains.push_back(std::make_shared<const ToleranceChain>(second));
    store.loadProject(std::nullopt, p);
    store.setActiveView(VIEW_EXPLORER);
}

bool writeDialogShots(AppSession& session, const std::function<bool(const QImage&, const QString&)>& save) {
    AppStore& store = session.store();
    MainWindow& window = session.window();
    settle(120);
    if (!save(windowPicture(window), QStringLiteral("workspace"))) return false;

    if (auto* menu = shown<AlignmentMenu>(window)) {
        menu->showMenu();
        if (!save(popupPicture(), QStringLiteral("align-menu"))) return false;
    }

    store.openDialog(Dialog::ChainHeader);
    settle(250);
    if (!save(windowPicture(window), QStringLiteral("header-dialog"))) return false;
    if (auto* header = shown<ChainHeaderDialog>(window)) {
        header->findChild<DateField*>()->openPopup();
        if (!save(popupPicture(), QStringLiteral("calendar"))) return false;
        header->cancel();
    }
    store.closeDialog(Dialog::ChainHeader);

    if (DistributionMenu* menu = measuredMenu(window))
        if (!writeMeasuredShots(window, *menu, save)) return false;

    // The chain's diagram at three times its size, for a close look at its lines and texts.
    const AppState& s = store.state();
    if (const auto svg = renderChainDiagramSvg(activeRows(s), activeSpecification(s), s.analysis, s.locale))
        if (!save(renderSvg(*svg, 3), QStringLiteral("diagram-x3"))) return false;

    const std::pair<Dialog, const char*> dialogs[] = {
        {Dialog::ProjectSummary, "summary"}, {Dialog::About, "about"}, {Dialog::ProjectSettings, "settings"}};
    for (const auto& [dialog, name] : dialogs)
        if (!save(dialogPicture(store, window, dialog), QString::fromLatin1(name))) return false;
    return true;
}

}  // namespace zelkora
