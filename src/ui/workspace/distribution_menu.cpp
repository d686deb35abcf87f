#include "ui/workspace/distribution_menu.hpp"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "core/format/number_format.hpp"
#include "core/i18n/translate.hpp"
#include "core/simulation/measurements_text.hpp"
#include "core/simulation/part_law.hpp"
#include "ui/dialogs/measurements_dialog.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/menu_entry.hpp"
#include "ui/kit/numeric_field.hpp"
#include "ui/kit/popup_frame.hpp"
#include "ui/theme/colour.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {

constexpr DistributionKind KINDS[] = {DistributionKind::Normal, DistributionKind::Uniform,
                                      DistributionKind::Triangular, DistributionKind::TruncatedNormal,
                                      DistributionKind::Measured};

bool takesShift(DistributionKind kind) {
    return kind == DistributionKind::Normal || kind == DistributionKind::Triangular ||
           kind == DistributionKind::TruncatedNormal;
}

// The kind's shape on a 24-unit square: a bell, a box, a triangle, a bell cut at its limits, or bars.
QPainterPath kindPath(DistributionKind kind) {
    constexpr double base = 20, top = 5;
    QPainterPath path;
    switch (kind) {
        case DistributionKind::Normal:
            path.moveTo(2, base);
            path.cubicTo(6.5, base, 7.5, top, 12, top);
            path.cubicTo(16.5, top, 17.5, base, 22, base);
            break;
        case DistributionKind::Uniform:
            path.moveTo(4, base);
            path.lineTo(4, 9);
            path.lineTo(20, 9);
            path.lineTo(20, base);
            break;
        case DistributionKind::Triangular:
            path.moveTo(3, base);
            path.lineTo(12, top);
            path.lineTo(21, base);
            break;
        case DistributionKind::TruncatedNormal:
            path.moveTo(6, base);
            path.lineTo(6, 13);
            path.cubicTo(8.5, 8, 10, top, 12, top);
            path.cubicTo(14, top, 15.5, 8, 18, 13);
            path.lineTo(18, base);
            break;
        case DistributionKind::Measured:
            for (auto [x, h] : {std::pair{4.0, 5.0}, {8.5, 11.0}, {13.0, 14.0}, {17.5, 8.0}})
                path.addRect(QRectF(x, base - h, 3, h));
            break;
    }
    path.moveTo(2, base + 0.5);
    path.lineTo(22, base + 0.5);
    return path;
}

QPixmap kindPixmap(DistributionKind kind, const QColor& colour, int px, qreal dpr) {
    QPixmap pixmap(QSize(px, px) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(px / 24.0, px / 24.0);
    QPen pen(colour, 1.8);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawPath(kindPath(kind));
    return pixmap;
}

QString number(double v) { return QString::fromStdString(formatResultNumber(FormatInput::of(v), 4)); }

// One radio line of the menu: the check mark at the current kind, the kind's glyph and its name.
class KindEntry : public MenuEntry {
public:
    KindEntry(DistributionKind kind, const QString& text, bool current, QWidget* parent)
        : MenuEntry(
              text, current, 30,
              [kind](const QColor& colour, int px, qreal dpr) { return kindPixmap(kind, colour, px, dpr); },
              parent) {}
};

}  // namespace

DistributionMenu::DistributionMenu(AppStore& store, QWidget* parent)
    : IconButton(Look::Ghost, parent), store_(store) {
    setFixedSize(24, 24);
    connect(this, &QAbstractButton::clicked, this, &DistributionMenu::showMenu);
}

DistributionMenu::~DistributionMenu() { delete menu_.data(); }

void DistributionMenu::setDistribution(const PartDistribution& distribution, const std::string& locale) {
    if (shown_ && distribution == distribution_ && locale == locale_) return;
    shown_ = true;
    distribution_ = distribution;
    locale_ = locale;
    const std::vector<double>* values = distribution_.measurements.get();
    if (values != statsOf_) {
        statsOf_ = values;
        const MeasurementsSummary s = values ? summarizeMeasurements(*values) : MeasurementsSummary{};
        mean_ = s.mean;
        sd_ = s.sd;
    }
    const DistributionKind kind = distribution_.kind;
    // The model's own default is drawn muted: only a part that differs from it catches the eye.
    setIconColour(distribution_.isDefault() ? IconColour::Muted : IconColour::Foreground);
    setIconSource([kind](const QColor& c, int px, qreal dpr) { return kindPixmap(kind, c, px, dpr); }, 18);
    const QString text = summary();
    setToolTip(text);
    const QString label = partName_.isEmpty() ? text : partName_ + QStringLiteral(": ") + text;
    setAccessibleName(
        QString::fromStdString(translate(locale_, "dist.menuAria", {{"label", label.toStdString()}})));
    // An open menu stays open while its shift is typed; the field keeps what is being typed.
    if (menu_ && shift_) {
        shift_->setValue(distribution_.meanShift);
        shift_->setEnabled(takesShift(kind));
    }
}

QString DistributionMenu::summary() const {
    QString text = QString::fromStdString(translate(locale_, distributionKindKey(distribution_.kind)));
    if (distribution_.kind == DistributionKind::Measured && distribution_.measurementCount() > 0) {
        text +=
            QStringLiteral(" \u00b7 ") +
            QString::fromStdString(translate(locale_, "dist.measuredSummary",
                                             {{"n", static_cast<double>(distribution_.measurementCount())},
                                              {"mean", number(mean_).toStdString()},
                                              {"s", number(sd_).toStdString()}}));
    } else if (takesShift(distribution_.kind) && distribution_.meanShift != 0) {
        const std::string shift =
            (distribution_.meanShift > 0 ? "+" : "") + formatShortest(distribution_.meanShift);
        text += QStringLiteral(" \u00b7 ") +
                QString::fromStdString(translate(locale_, "dist.shiftSummary", {{"shift", shift}}));
    }
    return text;
}

void DistributionMenu::change(PartDistribution d) {
    if (onChange_) onChange_(d);
}

void DistributionMenu::chooseKind(DistributionKind kind) {
    if (menu_) menu_->close();
    // A measured part needs its values first: without them the dialog asks for them.
    if (kind == DistributionKind::Measured && distribution_.measurementCount() < MIN_MEASUREMENTS) {
        openMeasurements();
        return;
    }
    PartDistribution d = distribution_;
    d.kind = kind;
    change(std::move(d));
}

void DistributionMenu::openMeasurements() {
    if (menu_) menu_->close();
    auto* dialog = new MeasurementsDialog(store_, locale_, distribution_.measurements, window());
    QPointer<DistributionMenu> self(this);
    dialog->setOnUse([self](Measurements values) {
        if (!self) return;
        PartDistribution d = self->distribution_;
        d.kind = DistributionKind::Measured;
        d.measurements = std::move(values);
        self->change(std::move(d));
    });
    connect(dialog, &MeasurementsDialog::finished, dialog, [dialog] {
        dialog->hide();
        dialog->deleteLater();
    });
    dialog->open();
}

void DistributionMenu::showMenu() {
    if (menu_) menu_->close();
    auto* popup = new PopupFrame(this);
    popup->setObjectName(QStringLiteral("distributionMenu"));
    menu_ = popup;
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    QWidget* current = nullptr;
    for (DistributionKind k : KINDS) {
        auto* entry = new KindEntry(k, QString::fromStdString(translate(locale_, distributionKindKey(k))),
                                    k == distribution_.kind, popup);
        column->addWidget(entry);
        if (k == distribution_.kind) current = entry;
        connect(entry, &QAbstractButton::clicked, this, [this, k] { chooseKind(k); });
    }
    const ThemePalette& pal = currentPalette();
    const QString muted = QStringLiteral("color: %1; font-size: 11px;").arg(cssColour(pal.mutedForeground));
    if (distribution_.kind == DistributionKind::Measured && distribution_.measurementCount() > 0) {
        auto* stats = new QLabel(summary(), popup);
        stats->setObjectName(QStringLiteral("measuredSummary"));
        stats->setStyleSheet(muted + QStringLiteral(" padding: 2px 8px;"));
        column->addWidget(stats);
    }
    auto* line = new QWidget(popup);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColour(pal.border)));
    column->addSpacing(4);
    column->addWidget(line);
    column->addSpacing(4);

    auto* shiftRow = new QWidget(popup);
    auto* shiftLayout = new QHBoxLayout(shiftRow);
    shiftLayout->setContentsMargins(8, 2, 4, 2);
    auto* shiftLabel = new QLabel(QString::fromStdString(translate(locale_, "dist.shift")), shiftRow);
    shiftLabel->setStyleSheet(QStringLiteral("font-size: 12px;"));
    shift_ = new NumericField(shiftRow);
    shift_->setObjectName(QStringLiteral("meanShift"));
    shift_->setAccessibleName(shiftLabel->text());
    shift_->setToolTip(QString::fromStdString(translate(locale_, "dist.shiftHint")));
    shift_->setFixedSize(64, 26);
    shift_->showValue(distribution_.meanShift);
    shift_->setEnabled(takesShift(distribution_.kind));
    shift_->setOnChange([this](std::optional<double> v) {
        PartDistribution d = distribution_;
        d.meanShift = v.value_or(0);
        change(std::move(d));
    });
    shiftLayout->addWidget(shiftLabel, 1);
    shiftLayout->addWidget(shift_);
    column->addWidget(shiftRow);

    auto* measurements =
        new KindEntry(DistributionKind::Measured,
                      QString::fromStdString(translate(locale_, "dist.measurements")), false, popup);
    measurements->setObjectName(QStringLiteral("openMeasurements"));
    column->addWidget(measurements);
    connect(measurements, &QAbstractButton::clicked, this, &DistributionMenu::openMeasurements);

    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(width() - popup->width(), height() + 4)));
    popup->show();
    if (current) current->setFocus(Qt::PopupFocusReason);
}

}  // namespace zelkora
