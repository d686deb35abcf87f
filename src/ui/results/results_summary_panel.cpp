#include "ui/results/results_summary_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/format/number_format.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/format_input.hpp"
#include "core/solve/stack_methods.hpp"
#include "core/store/app_store.hpp"
#include "ui/charts/contributions_chart_view.hpp"
#include "ui/charts/distribution_chart.hpp"
#include "ui/kit/catalogue_text.hpp"
#include "ui/kit/icons.hpp"
#include "ui/results/chain_items_list.hpp"
#include "ui/results/figure_row.hpp"
#include "ui/results/results_style.hpp"
#include "ui/results/simulation_section.hpp"
#include "ui/results/suggestions_section.hpp"
#include "ui/results/verdict_box.hpp"
#include "ui/results/vertical_title.hpp"
#include "ui/results/wrap_label.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {
namespace {

// The chain items listed before the line that says how many more rows there are.
constexpr std::size_t CHAIN_ITEMS_LISTED = 50;
// A long chain's sections out of view (the suggestions, the chain items) are made again once
// typing has paused this long; a shorter chain's at once, they cost little.
constexpr int OUT_OF_VIEW_PAUSE_MS = 150;
constexpr std::size_t OUT_OF_VIEW_WAITS_FROM_ROWS = 200;

constexpr FieldMask WATCHED = field::PreviewOpen | field::Analysis | field::ChainRows | field::Specification |
                              field::Locale | field::LengthUnit | field::ResultsChart | field::Simulation;

QString fixed(const NumberOrNA& v, int decimals) {
    return QString::fromStdString(formatResultNumber(formatInputOf(v), decimals));
}

QString plusMinus(double v) { return QString::fromStdString(formatPlusMinus(FormatInput::of(v), 4)); }

QToolButton* chevronButton(QWidget* parent, const char* objectName) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setFixedSize(24, 24);
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    return b;
}

}  // namespace

ResultsSummaryPanel::ResultsSummaryPanel(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    // The sheet comes before the parts, so each part is styled once as it is made.
    setStyleSheet(resultsPanelSheet(currentPalette()));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Expanded form: the header over the scrolling sections.
    expanded_ = new QWidget(this);
    expanded_->setObjectName(QStringLiteral("resultsExpanded"));
    expanded_->setAttribute(Qt::WA_StyledBackground);
    auto* expandedLayout = new QVBoxLayout(expanded_);
    expandedLayout->setContentsMargins(1, 0, 0, 0);  // room for the left border
    expandedLayout->setSpacing(0);
    expandedLayout->addWidget(buildHeader());
    expandedLayout->addWidget(buildSections(), 1);
    outer->addWidget(expanded_, 1);

    // Collapsed form: the 32 px strip.
    outer->addWidget(buildStrip(), 0, Qt::AlignLeft);
    outer->addStretch(0);

    connect(collapseButton_, &QToolButton::clicked, this, [this] { store_.togglePreview(); });
    connect(expandButton_, &QToolButton::clicked, this, [this] { store_.togglePreview(); });

    subscription_ = store_.subscribe(WATCHED, [this](FieldMask changed) {
        if (changed & field::Locale) retranslate();
        if (changed & field::PreviewOpen) followPreviewOpen();
        if (changed & (field::Analysis | field::ChainRows | field::Specification | field::Locale |
                       field::LengthUnit | field::ResultsChart))
            refresh();
        else if (changed & field::Simulation)
            refreshChart();
    });
    retranslate();
    followTheme(this, store_, [this] { applyTheme(); });
    followPreviewOpen();
    refresh();
}

QWidget* ResultsSummaryPanel::buildHeader() {
    header_ = new QWidget(expanded_);
    header_->setObjectName(QStringLiteral("resultsHeader"));
    header_->setAttribute(Qt::WA_StyledBackground);
    auto* headerLayout = new QHBoxLayout(header_);
    headerLayout->setContentsMargins(12, 8, 12, 9);
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("resultsTitle"));
    QFont titleFont = title_->font();
    titleFont.setPixelSize(11);
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setCapitalization(QFont::AllUppercase);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 11 * 0.025);
    title_->setFont(titleFont);
    collapseButton_ = chevronButton(header_, "collapseResults");
    headerLayout->addWidget(title_);
    headerLayout->addStretch(1);
    headerLayout->addWidget(collapseButton_);
    return header_;
}

QWidget* ResultsSummaryPanel::buildSections() {
    scroll_ = new QScrollArea(expanded_);
    scroll_->setObjectName(QStringLiteral("resultsScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made in the viewport, where the scroll area puts it: moving it there once filled would
    // restyle all of it again.
    content_ = new QWidget(scroll_->viewport());
    content_->setObjectName(QStringLiteral("resultsContent"));
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QVBoxLayout(content_);
    content->setContentsMargins(12, 12, 12, 12);
    content->setSpacing(0);

    verdict_ = new VerdictBox(content_);
    auto* verdictHolder = new QWidget(content_);
    auto* verdictLayout = new QHBoxLayout(verdictHolder);
    verdictLayout->setContentsMargins(0, 0, 0, 0);
    verdictLayout->addWidget(verdict_);
    verdictLayout->addStretch(1);
    addSection(content, verdictTitle_, verdictHolder, true);

    auto* summary = new QWidget(content_);
    summary->setObjectName(QStringLiteral("summary"));
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->setSpacing(8);
    for (FigureRow** row : {&nominal_, &worstCase_, &rss_, &gasketMin_, &gasketMid_, &gasketMax_}) {
        *row = new FigureRow(summary);
        summaryLayout->addWidget(*row);
    }
    addSection(content, summaryTitle_, summary, false);

    // The distribution chart or the contributions chart, by a remembered switch.
    auto* charts = new QWidget(content_);
    auto* chartsLayout = new QVBoxLayout(charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->setSpacing(8);
    chartsLayout->addWidget(buildChartSwitch(charts));
    chart_ = new DistributionChart(store_, charts);
    contributions_ = new ContributionsChartView(store_, charts);
    chartsLayout->addWidget(chart_);
    chartsLayout->addWidget(contributions_);
    connect(contributions_, &ContributionsChartView::rowClicked, this, &ResultsSummaryPanel::rowClicked);
    addSection(content, rangeTitle_, charts, false);

    auto* capability = new QWidget(content_);
    capability->setObjectName(QStringLiteral("capability"));
    auto* capabilityLayout = new QVBoxLayout(capability);
    capabilityLayout->setContentsMargins(0, 0, 0, 0);
    capabilityLayout->setSpacing(8);
    for (FigureRow** row : {&cp_, &cpk_, &targetCpk_, &ppmBelow_, &ppmAbove_, &ppmTotal_, &yield_}) {
        *row = new FigureRow(capability);
        capabilityLayout->addWidget(*row);
    }
    addSection(content, capabilityTitle_, capability, false);
    simulation_ = new SimulationSection(store_, content_);
    addSection(content, simulationTitle_, simulation_, false);
    buildMethodsAndSuggestions(content);

    items_ = new ChainItemsList(content_);
    addSection(content, itemsTitle_, items_, false);
    content->addStretch(1);
    scroll_->setWidget(content_);

    outOfViewPause_ = new QTimer(this);
    outOfViewPause_->setSingleShot(true);
    outOfViewPause_->setInterval(OUT_OF_VIEW_PAUSE_MS);
    connect(outOfViewPause_, &QTimer::timeout, this, &ResultsSummaryPanel::refreshOutOfView);
    // Scrolled, moved by the layout, or the view resized: they may have come into view.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { refreshWhenSeen(); });
    suggestions_->installEventFilter(this);
    items_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
    return scroll_;
}

QWidget* ResultsSummaryPanel::buildChartSwitch(QWidget* parent) {
    auto* bar = new QWidget(parent);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const std::pair<QToolButton**, const char*> buttons[] = {{&showDistribution_, "showDistribution"},
                                                             {&showContributions_, "showContributions"}};
    for (const auto& [button, name] : buttons) {
        *button = new QToolButton(bar);
        (*button)->setObjectName(QString::fromLatin1(name));
        (*button)->setCheckable(true);
        (*button)->setAutoRaise(true);
        (*button)->setToolButtonStyle(Qt::ToolButtonTextOnly);
        layout->addWidget(*button);
    }
    layout->addStretch(1);
    connect(showDistribution_, &QToolButton::clicked, this,
            [this] { store_.setResultsChart(RESULTS_CHART_DISTRIBUTION); });
    connect(showContributions_, &QToolButton::clicked, this,
            [this] { store_.setResultsChart(RESULTS_CHART_CONTRIBUTIONS); });
    return bar;
}

void ResultsSummaryPanel::buildMethodsAndSuggestions(QVBoxLayout* content) {
    auto* methods = new QWidget(content_);
    methods->setObjectName(QStringLiteral("methods"));
    auto* methodsLayout = new QVBoxLayout(methods);
    methodsLayout->setContentsMargins(0, 0, 0, 0);
    methodsLayout->setSpacing(8);
    for (FigureRow** row : {&rss3Sigma_, &mrss_, &bender_, &sigmaLevel_, &ppmLongTerm_}) {
        *row = new FigureRow(methods);
        methodsLayout->addWidget(*row);
    }
    addSection(content, methodsTitle_, methods, false);
    suggestions_ = new SuggestionsSection(store_, content_);
    addSection(content, suggestionsTitle_, suggestions_, false);
}

bool ResultsSummaryPanel::outOfView(const QWidget* section) const {
    // A panel that is not on screen keeps its sections up to date, as it did before it was shown.
    if (!section->isVisible()) return false;
    const QRect at(section->mapTo(scroll_->viewport(), QPoint(0, 0)), section->size());
    return !at.intersects(scroll_->viewport()->rect());
}

void ResultsSummaryPanel::refreshWhenSeen() {
    const bool mayWait = activeRows(store_.state()).size() >= OUT_OF_VIEW_WAITS_FROM_ROWS;
    bool waiting = false;
    if (suggestions_->stale()) {
        if (mayWait && outOfView(suggestions_))
            waiting = true;
        else
            suggestions_->refresh();
    }
    if (itemsStale_) {
        if (mayWait && outOfView(items_))
            waiting = true;
        else
            refreshItems();
    }
    if (waiting)
        outOfViewPause_->start();
    else
        outOfViewPause_->stop();
}

void ResultsSummaryPanel::refreshOutOfView() {
    suggestions_->refreshIfStale();
    if (itemsStale_) refreshItems();
}

bool ResultsSummaryPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (((watched == suggestions_ || watched == items_) && (type == QEvent::Move || type == QEvent::Show)) ||
        (watched == scroll_->viewport() && type == QEvent::Resize))
        refreshWhenSeen();
    return QWidget::eventFilter(watched, event);
}

void ResultsSummaryPanel::refreshMethods() {
    const AppState& s = store_.state();
    const auto t = [&](const char* key) { return catalogueText(s.locale, key); };
    const StackMethods m = stackMethods(activeSpecification(s), activeRows(s), s.analysis);
    const QString unit = s.project.lengthUnit == LengthUnit::Inch ? QStringLiteral(" in") : QString();
    rss3Sigma_->setTexts(t("preview.method.rss3Sigma"), plusMinus(m.rss3Sigma) + unit,
                         QStringLiteral("\u221a\u03a3w\u00b2"));
    mrss_->setTexts(t("preview.method.mrss"), plusMinus(m.mrss) + unit,
                    QStringLiteral("Cf = %1").arg(
                        QString::fromStdString(formatResultNumber(FormatInput::of(m.correctionFactor), 3))));
    bender_->setTexts(t("preview.method.bender"), plusMinus(m.bender) + unit,
                      QStringLiteral("1.5 \u00d7 RSS 3\u03c3"));
    sigmaLevel_->setTexts(t("preview.method.sigmaLevel"), fixed(m.sigmaLevel, 2),
                          QStringLiteral("Z = 3 Cpk"));
    ppmLongTerm_->setTexts(t("preview.method.ppmLongTerm"), fixed(m.ppmTotalLongTerm, 3),
                           QStringLiteral("\u03bc \u00b1 1.5\u03c3"));
}

QWidget* ResultsSummaryPanel::buildStrip() {
    strip_ = new QWidget(this);
    strip_->setObjectName(QStringLiteral("resultsStrip"));
    strip_->setAttribute(Qt::WA_StyledBackground);
    strip_->setFixedWidth(32);
    auto* stripLayout = new QVBoxLayout(strip_);
    stripLayout->setContentsMargins(1, 8, 0, 0);
    stripLayout->setSpacing(16);
    expandButton_ = chevronButton(strip_, "expandResults");
    stripTitle_ = new VerticalTitle(strip_);
    stripLayout->addWidget(expandButton_, 0, Qt::AlignHCenter);
    stripLayout->addWidget(stripTitle_, 0, Qt::AlignHCenter);
    stripLayout->addStretch(1);
    return strip_;
}

QWidget* ResultsSummaryPanel::addSection(QVBoxLayout* content, QLabel*& title, QWidget* body, bool first) {
    if (!first) {
        // Sections stand 16 px apart with a 1 px line between them.
        content->addSpacing(16);
        auto* line = new QWidget(content_);
        line->setObjectName(QStringLiteral("resultsSeparator"));
        line->setAttribute(Qt::WA_StyledBackground);
        line->setFixedHeight(1);
        content->addWidget(line);
        separators_.push_back(line);
        content->addSpacing(16);
    }
    title = new WrapLabel(content_);
    title->setObjectName(QStringLiteral("resultsSectionTitle"));
    QFont f = title->font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    title->setFont(f);
    content->addWidget(title);
    content->addSpacing(8);
    content->addWidget(body);
    return body;
}

void ResultsSummaryPanel::retranslate() {
    const std::string& locale = store_.state().locale;
    const auto t = [&](const char* key) { return catalogueText(locale, key); };
    title_->setText(t("preview.title"));
    stripTitle_->setText(t("preview.title"));
    collapseButton_->setAccessibleName(t("preview.collapse"));
    collapseButton_->setToolTip(t("preview.collapse"));
    expandButton_->setAccessibleName(t("preview.expand"));
    expandButton_->setToolTip(t("preview.expand"));
    verdictTitle_->setText(t("preview.analysisResult"));
    summaryTitle_->setText(t("preview.summary"));
    rangeTitle_->setText(t("preview.rangeVsTarget"));
    capabilityTitle_->setText(t("preview.capability"));
    simulationTitle_->setText(t("sim.title"));
    itemsTitle_->setText(t("preview.chainSummary"));
    methodsTitle_->setText(t("preview.methods"));
    suggestionsTitle_->setText(t("preview.suggestions"));
    showDistribution_->setText(t("chart.distribution"));
    showDistribution_->setAccessibleName(t("chart.showDistribution"));
    showDistribution_->setToolTip(t("chart.showDistribution"));
    showContributions_->setText(t("chart.contributions"));
    showContributions_->setAccessibleName(t("chart.showContributions"));
    showContributions_->setToolTip(t("chart.showContributions"));
}

void ResultsSummaryPanel::refresh() {
    const AppState& s = store_.state();
    const ChainAnalysis& a = s.analysis;
    const std::string& locale = s.locale;
    const auto t = [&](const char* key) { return catalogueText(locale, key); };

    verdict_->setOutcome(a.analysisOutcome);

    // Millimetres stay implied, as ever; an inch project says its unit after each length.
    const QString unit = s.project.lengthUnit == LengthUnit::Inch ? QStringLiteral(" in") : QString();
    nominal_->setTexts(t("preview.nominalResult"), fixed(a.nominalGap, 4) + unit);
    worstCase_->setTexts(t("preview.worstCase"), plusMinus(a.worstCaseTolerance) + unit);
    rss_->setTexts(t("preview.rss"), plusMinus(a.rssTolerance) + unit);
    const bool gasket = activeSpecification(s).objectiveType == ObjectiveType::GasketCompression;
    gasketMin_->setTexts(t("preview.gasketMin"), fixed(a.gasketCompressionMinPct, 2));
    gasketMid_->setTexts(t("preview.gasketMid"), fixed(a.gasketCompressionMidPct, 2));
    gasketMax_->setTexts(t("preview.gasketMax"), fixed(a.gasketCompressionMaxPct, 2));
    for (FigureRow* row : {gasketMin_, gasketMid_, gasketMax_}) row->setVisible(gasket);

    refreshChart();
    const bool contributions = s.resultsChart == RESULTS_CHART_CONTRIBUTIONS;
    if (contributions) contributions_->setData(activeRows(s), a, locale);
    chart_->setVisible(!contributions);
    contributions_->setVisible(contributions);
    showDistribution_->setChecked(!contributions);
    showContributions_->setChecked(contributions);
    rangeTitle_->setText(t(contributions ? "chart.contributions" : "preview.rangeVsTarget"));

    cp_->setTexts(QStringLiteral("Cp"), fixed(a.cp, 2), QStringLiteral("(USL\u2212LSL)/6\u03c3"));
    cpk_->setTexts(QStringLiteral("Cpk"), fixed(a.cpk, 2),
                   QStringLiteral("min((USL\u2212\u03bc)/3\u03c3, (\u03bc\u2212LSL)/3\u03c3)"));
    targetCpk_->setTexts(t("preview.targetCpk"), fixed(a.targetCpk, 2));
    const auto ppm = [](const NumberOrNA& v) { return QString::fromStdString(formatPpm(formatInputOf(v))); };
    ppmBelow_->setTexts(t("preview.ppmBelow"), ppm(a.ppmBelow));
    ppmAbove_->setTexts(t("preview.ppmAbove"), ppm(a.ppmAbove));
    ppmTotal_->setTexts(t("preview.ppmTotal"), ppm(a.ppmTotal));
    // The yield is written from the total ppm, with the digits that figure carries.
    yield_->setTexts(t("preview.yield"),
                     QString::fromStdString(formatYieldFromPpm(formatInputOf(a.ppmTotal))));

    refreshMethods();
    suggestions_->markStale();
    itemsStale_ = true;
    refreshWhenSeen();
}

void ResultsSummaryPanel::refreshItems() {
    itemsStale_ = false;
    const AppState& s = store_.state();
    // A long chain lists its first fifty rows: every box is laid out with wrapped text, which would cost
    // every keystroke the length of the chain.
    std::size_t unlisted = 0;
    std::vector<ChainItemTexts> items =
        chainItemList(activeRows(s), s.analysis, s.locale, CHAIN_ITEMS_LISTED, &unlisted);
    items_->setItems(items,
                     unlisted ? QString::fromStdString(translate(s.locale, "results.unlistedItems",
                                                                 {{"count", static_cast<double>(unlisted)}}))
                              : QString());
}

// The chart draws the simulated histogram of the chain as it is now; while a run is due none.
// Progress reports leave the figures (and so the chart) as they are.
void ResultsSummaryPanel::refreshChart() {
    const AppState& s = store_.state();
    const SimulationFigures* figures = store_.currentSimulation();
    const SimulatedHistogram* histogram = figures && figures->result.status == SimulationResult::Status::Done
                                              ? &figures->result.histogram
                                              : nullptr;
    if (histogram == chartHistogram_ && chartAnalysis_ == s.analysedChain && chartLocale_ == s.locale) return;
    chartHistogram_ = histogram;
    chartAnalysis_ = s.analysedChain;
    chartLocale_ = s.locale;
    chart_->setData(s.analysis, activeSpecification(s).lowerLimit, activeSpecification(s).upperLimit,
                    s.locale, histogram);
}

// What the panel's sheet cannot colour: the painted title and the icons.
void ResultsSummaryPanel::applyTheme() {
    const ThemePalette& p = currentPalette();
    // Setting a sheet restyles every part: only when the palette is another.
    if (const QString sheet = resultsPanelSheet(p); sheet != styleSheet()) setStyleSheet(sheet);
    stripTitle_->setColour(p.mutedForeground);
    collapseButton_->setIcon(lucideIcon(QStringLiteral("chevron-right"), p.foreground, 16));
    expandButton_->setIcon(lucideIcon(QStringLiteral("chevron-left"), p.foreground, 16));
    verdict_->applyTheme();
    items_->applyTheme();
}

void ResultsSummaryPanel::followPreviewOpen() {
    const bool open = store_.state().previewOpen;
    expanded_->setVisible(open);
    strip_->setVisible(!open);
}

}  // namespace zelkora
