/*
 * Lets the user paste a part's measurements as text and check them before handing them on. Each
 * edit disables Use and restarts a 150 ms single-shot timer; read() then parses the text, shows
 * either the error message or the count, mean and standard deviation, and fills the 20-bin
 * histogram. values_ is set only when the text has no error at all, and it alone enables Use.
 * use() first reads the text again, so nothing typed during the pause is lost, then passes the
 * values to onUse_ and emits finished. Cancel and dismissal emit finished without calling onUse_.
 */
#include "ui/dialogs/measurements_dialog.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/format/number_format.hpp"
#include "core/i18n/translate.hpp"
#include "core/simulation/measurements_text.hpp"
#include "ui/dialogs/dialog_fields.hpp"
#include "ui/theme/colour.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

// Twenty bars over the values' range.
class MeasurementsHistogram : public QWidget {
public:
    explicit MeasurementsHistogram(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("measurementsHistogram"));
        setFixedHeight(64);
    }
    void setValues(const std::vector<double>* values) {
        // Each value's bin is its place in the range times 20. For values spread over 0 to 10, the
        // value 5 goes to bin 10; the value 10 gives 20 and is clamped to bin 19. When every value
        // is equal (span 0), they all go to the middle bin, 10.
        counts_.assign(BINS, 0);
        if (values && !values->empty()) {
            const auto [lo, hi] = std::minmax_element(values->begin(), values->end());
            const double span = *hi - *lo;
            for (double v : *values) {
                const int bin = span > 0 ? static_cast<int>((v - *lo) / span * BINS) : BINS / 2;
                ++counts_[static_cast<std::size_t>(std::clamp(bin, 0, BINS - 1))];
            }
        } else {
            // An empty count list means "draw no bars", which is not the same as twenty bins at
            // zero.
            counts_.clear();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette& pal = currentPalette();
        QPainter p(this);
        // The one-pixel baseline is always drawn, even when there are no bars.
        p.fillRect(QRect(0, height() - 1, width(), 1), pal.border);
        if (counts_.empty()) return;
        // The fullest bin sets the scale; the floor of 1 keeps the division from ever being by
        // zero.
        const int most = std::max(1, *std::max_element(counts_.begin(), counts_.end()));
        const double w = static_cast<double>(width()) / BINS;
        for (int i = 0; i < BINS; ++i) {
            // Bars scale to height − 2: at 64 px, a bin holding 3 where the fullest holds 6 gets
            // 31 px.
            const double h =
                (height() - 2) * counts_[static_cast<std::size_t>(i)] / static_cast<double>(most);
            // Each bar is inset 1 px on both sides but kept at least 1 px wide, in the primary
            // colour at 70% opacity.
            p.fillRect(QRectF(i * w + 1, height() - 1 - h, std::max(1.0, w - 2), h),
                       withAlpha(pal.primary, 0.7));
        }
    }

private:
    static constexpr int BINS = 20;
    std::vector<int> counts_;
};

namespace {

QString shortest(double v) { return QString::fromStdString(formatResultNumber(FormatInput::of(v), 4)); }

// NotANumber names the item's index, its line and its text; TooFew gives the count that was read;
// None ends with an empty message.
std::string errorMessage(const std::string& locale, const MeasurementsText& r) {
    switch (r.error) {
        case MeasurementsError::Empty:
            return translate(locale, "meas.error.empty");
        case MeasurementsError::NotANumber:
            return translate(locale, "meas.error.notANumber",
                             {{"index", static_cast<double>(r.badIndex)},
                              {"line", static_cast<double>(r.badLine)},
                              {"text", r.badText}});
        case MeasurementsError::TooFew:
            return translate(locale, "meas.error.tooFew", {{"n", static_cast<double>(r.values.size())}});
        case MeasurementsError::TooMany:
            return translate(locale, "meas.error.tooMany");
        case MeasurementsError::TooLarge:
            return translate(locale, "meas.error.tooLarge");
        case MeasurementsError::None:
            break;
    }
    return {};
}

}  // namespace

MeasurementsDialog::MeasurementsDialog(AppStore& store, const std::string& locale, const Measurements& given,
                                       QWidget* window)
    : ModalDialog(store, window, locale, Options{520, true, false}), locale_(locale) {
    setObjectName(QStringLiteral("measurementsDialog"));
    setTitle(text(locale, "meas.title"));
    setDescription(text(locale, "meas.intro"));
    bodyLayout()->setContentsMargins(24, 16, 24, 16);
    bodyLayout()->setSpacing(8);
    edit_ = new QPlainTextEdit(body());
    edit_->setObjectName(QStringLiteral("measurementsText"));
    edit_->setAccessibleName(text(locale, "meas.title"));
    edit_->setMinimumHeight(140);
    bodyLayout()->addWidget(edit_, 1);
    error_ = new QLabel(body());
    error_->setObjectName(QStringLiteral("measurementsError"));
    error_->setWordWrap(true);
    error_->setTextFormat(Qt::PlainText);
    // The starting colour only; read() sets it again on every pass, according to the error.
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(currentPalette().destructive)));
    bodyLayout()->addWidget(error_);

    auto* figures = new QWidget(body());
    auto* grid = new QGridLayout(figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    int column = 0;
    // Each tuple pairs one of the three value labels with its caption key and object name, and
    // places them in their own column: the caption in row 0, the value in row 1.
    for (auto [label, key, object] : {std::tuple{&count_, "meas.count", "measurementsCount"},
                                      {&mean_, "meas.mean", "measurementsMean"},
                                      {&sd_, "meas.sd", "measurementsSd"}}) {
        auto* name = new QLabel(text(locale, key), figures);
        name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(currentPalette().mutedForeground)));
        *label = new QLabel(figures);
        (*label)->setObjectName(QString::fromLatin1(object));
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, 0, column);
        grid->addWidget(*label, 1, column++);
    }
    // The stretch on the column after the three figures keeps them packed to the left.
    grid->setColumnStretch(column, 1);
    bodyLayout()->addWidget(figures);
    histogram_ = new MeasurementsHistogram(body());
    bodyLayout()->addWidget(histogram_);

    auto* cancel = outlineButton(appStore(), text(locale, "common.cancel"));
    use_ = solidButton(appStore(), text(locale, "meas.use"));
    use_->setObjectName(QStringLiteral("useMeasurements"));
    addFooterButton(cancel);
    addFooterButton(use_);
    // Cancelling and dismissing both end the dialog without calling onUse_.
    connect(cancel, &QPushButton::clicked, this, [this] { emit finished(); });
    connect(this, &ModalDialog::dismissed, this, [this] { emit finished(); });
    connect(use_, &QPushButton::clicked, this, &MeasurementsDialog::use);

    // A pasted column of 100,000 values is read once the typing pauses, not at every keystroke.
    pause_.setSingleShot(true);
    // Each edit restarts the single-shot timer, so a read runs only after 150 ms with no change.
    pause_.setInterval(150);
    connect(&pause_, &QTimer::timeout, this, &MeasurementsDialog::read);
    // With no values given, or an empty list, the text starts empty and the first read shows the
    // "empty" message.
    if (given && !given->empty()) {
        QString lines;
        // The values are written one per line, so the text reads back in the same form.
        for (double v : *given) lines += QString::fromStdString(formatShortest(v)) + QLatin1Char('\n');
        edit_->setPlainText(lines);
    }
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        // Use is turned off at once, so values read from older text cannot be used before the next
        // read.
        use_->setEnabled(false);
        pause_.start();
    });
    // The first read fills the figures and the message for the text the dialog starts with.
    read();
}

void MeasurementsDialog::readNow() {
    // Stopping the timer keeps a pending read from running a second time.
    pause_.stop();
    read();
}

void MeasurementsDialog::read() {
    const MeasurementsText r = parseMeasurements(edit_->toPlainText().toStdString());
    const bool empty = r.error == MeasurementsError::Empty;
    // An empty field is the start, not a mistake: it says what is wanted without the red.
    error_->setText(QString::fromStdString(errorMessage(locale_, r)));
    error_->setVisible(r.error != MeasurementsError::None);
    error_->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(cssColour(empty ? currentPalette().mutedForeground : currentPalette().destructive)));
    const std::vector<double>& v = r.values;
    // Too few values are still shown in the figures and the histogram, but because that is an
    // error, values_ stays empty and Use stays off.
    if (r.error == MeasurementsError::None || r.error == MeasurementsError::TooFew) {
        const MeasurementsSummary s = summarizeMeasurements(v);
        count_->setText(QString::number(s.count));
        mean_->setText(shortest(s.mean));
        // The standard deviation needs at least two values; with one value, a dash is shown.
        sd_->setText(s.count > 1 ? shortest(s.sd) : QStringLiteral("\u2013"));
        histogram_->setValues(&v);
    } else {
        for (QLabel* l : {count_, mean_, sd_}) l->setText(QStringLiteral("\u2013"));
        histogram_->setValues(nullptr);
    }
    // Only text without any error gives values, copied into a shared const vector.
    values_ = r.error == MeasurementsError::None ? std::make_shared<const std::vector<double>>(v) : nullptr;
    use_->setEnabled(values_ != nullptr);
}

void MeasurementsDialog::use() {
    // Reads at once, so text typed inside the pause is what gets checked and handed on.
    readNow();
    // When the text cannot be used, the dialog stays open and nothing is handed on.
    if (!values_) return;
    if (onUse_) onUse_(values_);
    emit finished();
}

}  // namespace zelkora
