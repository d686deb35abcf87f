#include "ui/results/simulation_section.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

#include "core/format/number_format.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/format_input.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/catalogue_text.hpp"
#include "ui/kit/icon_button.hpp"
#include "ui/results/figure_row.hpp"
#include "ui/results/wrap_label.hpp"

namespace zelkora {
namespace {

constexpr FieldMask WATCHED = field::Simulation | field::Project | field::ActiveChainId | field::Locale;

QString text(const std::string& s) { return QString::fromStdString(s); }

// Whole numbers in groups of three ("1,000,000").
QString grouped(std::uint64_t n) {
    QString digits = QString::number(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return digits;
}

QString ppm(double v) { return text(formatPpm(FormatInput::of(v))); }

// The figure over its 95 % interval ("12.3" / "(10.1–14.8)"): two short lines keep the panel narrow.
QString withInterval(const PpmEstimate& e) {
    return QStringLiteral("%1\n(%2\u2013%3)").arg(ppm(e.ppm), ppm(e.lowPpm), ppm(e.highPpm));
}

}  // namespace

SimulationSection::SimulationSection(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("simulation"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // Keeps its heights: the results' layout asks for them at every pass, and the text seldom changes.
    status_ = new WrapLabel(this);
    status_->setObjectName(QStringLiteral("simulationStatus"));
    layout->addWidget(status_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("simulationProgress"));
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    layout->addWidget(progress_);

    samples_ = addRow(layout);
    auto* seedLine = new QWidget(this);
    auto* seedLayout = new QHBoxLayout(seedLine);
    seedLayout->setContentsMargins(0, 0, 0, 0);
    seedLayout->setSpacing(4);
    seed_ = new FigureRow(seedLine);
    newSeed_ = new IconButton(IconButton::Look::Ghost, seedLine);
    newSeed_->setObjectName(QStringLiteral("newSeed"));
    newSeed_->setFixedSize(22, 22);
    newSeed_->setIconColour(IconButton::IconColour::Muted);
    newSeed_->setLucideIcon(QStringLiteral("refresh-cw"), 14);
    seedLayout->addWidget(seed_, 1);
    seedLayout->addWidget(newSeed_);
    layout->addWidget(seedLine);
    connect(newSeed_, &QAbstractButton::clicked, this, [this] { store_.newSimulationSeed(); });

    // The figures' rows are made when the first figures come (a start shows the run under way).
    subscription_ = store_.subscribe(WATCHED, [this](FieldMask) { refresh(); });
    refresh();
}

void SimulationSection::buildFigures() {
    figures_ = new QWidget(this);
    auto* figures = new QVBoxLayout(figures_);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(8);
    for (FigureRow** row :
         {&mean_, &sigma_, &pp_, &ppk_, &exact_, &ppmBelow_, &ppmAbove_, &ppmTotal_, &yield_})
        *row = addRow(figures);
    note_ = new QLabel(figures_);
    note_->setObjectName(QStringLiteral("simulationNote"));
    note_->setWordWrap(true);
    figures->addWidget(note_);
    interferenceLayout_ = new QVBoxLayout();
    interferenceLayout_->setSpacing(8);
    figures->addLayout(interferenceLayout_);
    static_cast<QVBoxLayout*>(layout())->addWidget(figures_);
}

FigureRow* SimulationSection::addRow(QVBoxLayout* layout) {
    auto* row = new FigureRow(layout->parentWidget());
    layout->addWidget(row);
    return row;
}

void SimulationSection::refresh() {
    const AppState& s = store_.state();
    const auto t = [&](const char* key) { return catalogueText(s.locale, key); };
    const Specification& spec = activeSpecification(s);
    samples_->setTexts(t("sim.samples"), grouped(spec.simulationSamples));
    seed_->setTexts(t("sim.seed"), QString::number(spec.simulationSeed));
    newSeed_->setToolTip(t("sim.newSeed"));
    newSeed_->setAccessibleName(t("sim.newSeed"));

    const SimulationFigures* f = store_.currentSimulation();
    const SimulationState& sim = s.simulation;
    const bool running =
        sim.running && sim.revision == store_.projectRevision() && sim.chainId == activeChain(s).id;
    if (!f) {
        const int percent = running ? static_cast<int>(std::floor(sim.progress * 100)) : 0;
        status_->setText(running ? text(translate(s.locale, "sim.running", {{"percent", double(percent)}}))
                                 : t("sim.waiting"));
        progress_->setValue(running ? static_cast<int>(sim.progress * 1000) : 0);
    }
    status_->setVisible(!f);
    progress_->setVisible(!f);
    if (f && !figures_) buildFigures();
    if (figures_) figures_->setVisible(f != nullptr);
    if (f) showFigures(*f);
}

void SimulationSection::showFigures(const SimulationFigures& f) {
    const AppState& s = store_.state();
    const auto t = [&](const char* key) { return catalogueText(s.locale, key); };
    const SimulationResult& r = f.result;
    const bool drawn = r.status == SimulationResult::Status::Done;
    for (FigureRow* row : {mean_, sigma_, pp_, ppk_, exact_, ppmBelow_, ppmAbove_, ppmTotal_, yield_})
        row->setVisible(drawn);
    if (!drawn) {
        note_->setText(t("sim.notDrawable"));
        note_->show();
        showInterference(f);
        return;
    }
    const QString unit = s.project.lengthUnit == LengthUnit::Inch ? QStringLiteral(" in") : QString();
    mean_->setTexts(t("sim.mean"), text(formatResultNumber(FormatInput::of(r.mean), 4)) + unit);
    sigma_->setTexts(t("sim.sigma"), text(formatResultNumber(FormatInput::of(r.stdDeviation), 4)) + unit);
    pp_->setTexts(QStringLiteral("Pp"), text(formatResultNumber(formatInputOf(r.pp), 2)));
    ppk_->setTexts(QStringLiteral("Ppk"), text(formatResultNumber(formatInputOf(r.ppk), 2)));

    const QString na = text(formatPpm(FormatInput::na()));
    ppmBelow_->setTexts(t("sim.ppmBelow"), r.hasLimits ? withInterval(r.below) : na);
    ppmAbove_->setTexts(t("sim.ppmAbove"), r.hasLimits ? withInterval(r.above) : na);
    // Where the exact rate exists it is the defect rate and the simulated total is its check.
    const bool exact = f.exact.available && r.hasLimits;
    exact_->setVisible(exact);
    if (exact) {
        exact_->setTexts(t("sim.defectRate"), ppm(f.exact.ppmTotal()),
                         QStringLiteral("%1 + %2").arg(ppm(f.exact.ppmBelow()), ppm(f.exact.ppmAbove())));
    }
    ppmTotal_->setTexts(t(exact ? "sim.check" : "sim.ppmTotal"), r.hasLimits ? withInterval(r.total) : na);
    const FormatInput yieldFrom = !r.hasLimits ? FormatInput::na()
                                  : exact      ? FormatInput::of(f.exact.ppmTotal())
                                               : FormatInput::of(r.total.ppm);
    yield_->setTexts(t(exact ? "preview.yield" : "sim.yield"), text(formatYieldFromPpm(yieldFrom)));
    note_->setText(t("sim.noExact"));
    note_->setVisible(!f.exact.available && r.hasLimits);
    showInterference(f);
}

void SimulationSection::showInterference(const SimulationFigures& f) {
    const AppState& s = store_.state();
    const ChainRows& rows = activeRows(s);
    const auto& list = f.result.interference;
    while (interference_.size() < list.size()) {
        auto* row = new FigureRow(figures_);
        interferenceLayout_->addWidget(row);
        interference_.push_back(row);
    }
    for (std::size_t i = 0; i < interference_.size(); ++i) {
        FigureRow* row = interference_[i];
        row->setVisible(i < list.size());
        if (i >= list.size()) continue;
        const std::size_t index = list[i].first;
        const double no = index < rows.size() && rows[index].no ? *rows[index].no : double(index + 1);
        row->setTexts(text(translate(s.locale, "sim.interference", {{"no", no}})),
                      withInterval(list[i].second));
    }
}

}  // namespace zelkora
