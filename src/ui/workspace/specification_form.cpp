#include "ui/workspace/specification_form.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <utility>

#include "core/i18n/translate.hpp"
#include "ui/kit/button_styles.hpp"
#include "ui/kit/catalogue_text.hpp"
#include "ui/kit/numeric_field.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/window_width.hpp"

namespace zelkora {
namespace {

OptNum shown(const LimitValue& v) { return v.isNA() ? OptNum{} : OptNum{v.number()}; }
LimitValue stored(OptNum v) { return v ? LimitValue(*v) : LimitValue::na(); }
// A 14 px box in the primary colour with a tick when checked, then the label; the whole label
// toggles it.
class PaletteCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {14 + 8 + fm.horizontalAdvance(text()) + 2, qMax(18, fm.height())};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override {
        const ThemePalette& pal = currentPalette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0.5, (height() - 14) / 2.0 + 0.5, 13, 13);
        p.setPen(QPen(pal.primary, 1));
        p.setBrush(isChecked() ? QBrush(pal.primary) : QBrush(Qt::NoBrush));
        p.drawRect(box);
        if (isChecked()) {
            QPen tick(pal.primaryForeground, 1.6);
            tick.setCapStyle(Qt::RoundCap);
            tick.setJoinStyle(Qt::RoundJoin);
            p.setPen(tick);
            const QPointF o = box.topLeft();
            p.drawPolyline(QPolygonF{o + QPointF(3, 6.8), o + QPointF(5.6, 9.4), o + QPointF(10.2, 3.8)});
        }
        if (hasFocus()) {
            p.setPen(QPen(pal.ring, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box.adjusted(-2, -2, 2, 2));
        }
        p.setPen(pal.foreground);
        p.drawText(QRect(22, 0, width() - 22, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

}  // namespace

QWidget* labelledField(QWidget* parent, QLabel*& label, NumericField*& field) {
    auto* cell = new QWidget(parent);
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    label = new QLabel(cell);
    // A label on two lines (see SpecificationForm::setTrailingCell) stands on its field, so that
    // the fields of a line stay level.
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    field = new NumericField(cell);
    field->setFixedHeight(28);
    QFont ff = field->font();
    ff.setPixelSize(12);
    field->setFont(ff);
    label->setBuddy(field);
    v->addWidget(label);
    v->addWidget(field);
    return cell;
}

SpecificationForm::SpecificationForm(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildLimitsGrid());
    column->addWidget(buildGasketGrid());
    column->addWidget(buildGasketMode(), 0, Qt::AlignLeft);

    widthWatcher_ = new WindowWidthWatcher(this, [this](int w) { setGasketColumns(w >= 640 ? 4 : 2); });
    subscription_ = store_.subscribe(field::Specification | field::Locale,
                                     [this](FieldMask changed) { refresh(changed); });
    refresh(field::All);
}

QWidget* SpecificationForm::buildLimitsGrid() {
    limitsGrid_ = new QWidget(this);
    auto* limits = new QGridLayout(limitsGrid_);
    limits->setContentsMargins(0, 0, 0, 0);
    limits->setHorizontalSpacing(12);
    limits->setVerticalSpacing(12);
    limits->addWidget(labelledField(limitsGrid_, lowerLabel_, lower_), 0, 0);
    limits->addWidget(labelledField(limitsGrid_, upperLabel_, upper_), 0, 1);
    limits->setColumnStretch(0, 1);
    limits->setColumnStretch(1, 1);
    // An empty limit field means no limit on that side.
    for (const auto& entry : {std::pair{lower_, &SpecificationPatch::lowerLimit},
                              std::pair{upper_, &SpecificationPatch::upperLimit}}) {
        NumericField* f = entry.first;
        const auto limit = entry.second;
        f->setPlaceholderText(QStringLiteral("NA"));
        f->setOnChange([this, limit](OptNum v) {
            SpecificationPatch p;
            p.*limit = stored(v);
            store_.setSpecification(p);
        });
    }
    return limitsGrid_;
}

QWidget* SpecificationForm::buildGasketGrid() {
    gasketGrid_ = new QWidget(this);
    gasketLayout_ = new QGridLayout(gasketGrid_);
    gasketLayout_->setContentsMargins(0, 0, 0, 0);
    gasketLayout_->setHorizontalSpacing(12);
    gasketLayout_->setVerticalSpacing(12);
    gasketCells_ << labelledField(gasketGrid_, gasketNominalLabel_, gasketNominal_)
                 << labelledField(gasketGrid_, gasketToleranceLabel_, gasketTolerance_)
                 << labelledField(gasketGrid_, minCompressionLabel_, minCompression_)
                 << labelledField(gasketGrid_, maxCompressionLabel_, maxCompression_);
    for (const auto& entry : {std::pair{gasketNominal_, &SpecificationPatch::gasketNominalGap},
                              std::pair{gasketTolerance_, &SpecificationPatch::gasketTolerance},
                              std::pair{minCompression_, &SpecificationPatch::gasketMinCompressionPct},
                              std::pair{maxCompression_, &SpecificationPatch::gasketMaxCompressionPct}}) {
        NumericField* f = entry.first;
        const auto value = entry.second;
        f->setAllowNegative(false);
        f->setOnChange([this, value](OptNum v) {
            SpecificationPatch p;
            p.*value = v;
            editGasket(p);
        });
    }
    return gasketGrid_;
}

QWidget* SpecificationForm::buildGasketMode() {
    gasketMode_ = new PaletteCheckBox(this);
    QFont cf = gasketMode_->font();
    cf.setPixelSize(12);
    gasketMode_->setFont(cf);
    gasketMode_->setCursor(Qt::PointingHandCursor);
    followTheme(gasketMode_, store_, [this] { gasketMode_->update(); });
    connect(gasketMode_, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked) {
            // The limits are replaced at once by those derived from the stored gasket values.
            SpecificationPatch p;
            p.objectiveType = ObjectiveType::GasketCompression;
            editGasket(p);
        } else {
            // The derived limits stay; the ones typed before gasket mode are not brought back.
            SpecificationPatch p;
            p.objectiveType = ObjectiveType::Limits;
            store_.setSpecification(p);
        }
    });
    return gasketMode_;
}

void SpecificationForm::setGasketColumns(int columns) {
    if (columns == gasketColumns_) return;
    gasketColumns_ = columns;
    for (QWidget* cell : gasketCells_) gasketLayout_->removeWidget(cell);
    for (int i = 0; i < gasketCells_.size(); ++i)
        gasketLayout_->addWidget(gasketCells_[i], i / columns, i % columns);
    for (int c = 0; c < 4; ++c) gasketLayout_->setColumnStretch(c, c < columns ? 1 : 0);
    placeTrailingCell();
}

void SpecificationForm::setTrailingCell(QWidget* cell) {
    if (cell == trailing_) return;
    if (trailing_) {
        static_cast<QGridLayout*>(limitsGrid_->layout())->removeWidget(trailing_);
        gasketLayout_->removeWidget(trailing_);
        for (QLabel* label : trailing_->findChildren<QLabel*>()) label->setWordWrap(false);
    }
    trailing_ = cell;
    placeTrailingCell();
    // With one more field in its line a long label takes a second line rather than being cut.
    for (QLabel* label : findChildren<QLabel*>()) label->setWordWrap(trailing_ != nullptr);
}

// Into the shown grid's first line, as one more column of equal width.
void SpecificationForm::placeTrailingCell() {
    auto* limits = static_cast<QGridLayout*>(limitsGrid_->layout());
    const bool gasket = activeSpecification(store_.state()).objectiveType == ObjectiveType::GasketCompression;
    if (trailing_) {
        limits->removeWidget(trailing_);
        gasketLayout_->removeWidget(trailing_);
        if (gasket)
            gasketLayout_->addWidget(trailing_, 0, gasketColumns_);
        else
            limits->addWidget(trailing_, 0, 2);
        trailing_->show();
    }
    limits->setColumnStretch(2, trailing_ && !gasket ? 1 : 0);
    for (int c = 0; c < 5; ++c)
        gasketLayout_->setColumnStretch(c, c < gasketColumns_ + (trailing_ && gasket ? 1 : 0) ? 1 : 0);
    orderTabs(gasket);
}

// Tab goes through the fields in reading order, the trailing one at the end of its line, then to
// the check box.
void SpecificationForm::orderTabs(bool gasket) {
    QWidget* trailing = trailing_ ? trailing_->findChild<NumericField*>() : nullptr;
    QList<QWidget*> order{lower_, upper_};
    if (trailing && !gasket) order << trailing;
    const QList<QWidget*> gasketFields{gasketNominal_, gasketTolerance_, minCompression_, maxCompression_};
    for (int i = 0; i < gasketFields.size(); ++i) {
        order << gasketFields[i];
        if (trailing && gasket && i == gasketColumns_ - 1) order << trailing;
    }
    order << gasketMode_;
    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void SpecificationForm::editGasket(SpecificationPatch changed) { store_.editGasket(changed); }

void SpecificationForm::retranslate() {
    lowerLabel_->setText(catalogueText(locale_, "objective.lowerLimit"));
    upperLabel_->setText(catalogueText(locale_, "objective.upperLimit"));
    gasketNominalLabel_->setText(catalogueText(locale_, "objective.gasketNominal"));
    gasketToleranceLabel_->setText(catalogueText(locale_, "objective.gasketTolerance"));
    minCompressionLabel_->setText(catalogueText(locale_, "objective.gasketMinCompression"));
    maxCompressionLabel_->setText(catalogueText(locale_, "objective.gasketMaxCompression"));
    gasketMode_->setText(catalogueText(locale_, "objective.useGasketMode"));
    const std::pair<NumericField*, QLabel*> named[] = {{lower_, lowerLabel_},
                                                       {upper_, upperLabel_},
                                                       {gasketNominal_, gasketNominalLabel_},
                                                       {gasketTolerance_, gasketToleranceLabel_},
                                                       {minCompression_, minCompressionLabel_},
                                                       {maxCompression_, maxCompressionLabel_}};
    for (auto [f, l] : named) f->setAccessibleName(l->text());
    gasketMode_->setAccessibleName(gasketMode_->text());
}

void SpecificationForm::refresh(FieldMask changed) {
    const AppState& st = store_.state();
    if ((changed & field::Locale) || locale_.empty()) {
        locale_ = st.locale;
        retranslate();
    }
    const Specification& s = activeSpecification(st);
    const bool gasket = s.objectiveType == ObjectiveType::GasketCompression;
    lower_->setValue(shown(s.lowerLimit));
    upper_->setValue(shown(s.upperLimit));
    gasketNominal_->setValue(s.gasketNominalGap);
    gasketTolerance_->setValue(s.gasketTolerance);
    minCompression_->setValue(s.gasketMinCompressionPct);
    maxCompression_->setValue(s.gasketMaxCompressionPct);
    gasketMode_->setChecked(gasket);
    limitsGrid_->setVisible(!gasket);
    gasketGrid_->setVisible(gasket);
    if (trailing_ && trailing_->parentWidget() != (gasket ? gasketGrid_ : limitsGrid_)) placeTrailingCell();
}

}  // namespace zelkora
