#include "ui/workspace/export_pdf_button.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/host_services.hpp"
#include "ui/kit/icons.hpp"
#include "ui/open_save/project_file_workflow.hpp"
#include "ui/reports/report_export.hpp"

namespace zelkora {

namespace {

// Tells assistive technology that the button is busy while a report is made.
class BusyButtonAccessible : public QAccessibleWidget {
public:
    explicit BusyButtonAccessible(ExportPdfButton* button) : QAccessibleWidget(button, QAccessible::Button) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.busy = static_cast<ExportPdfButton*>(widget())->isBusy();
        return s;
    }
};

QAccessibleInterface* busyButtonFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("zelkora::ExportPdfButton") && object && object->isWidgetType())
        return new BusyButtonAccessible(static_cast<ExportPdfButton*>(object));
    return nullptr;
}

}  // namespace

ExportPdfButton::ExportPdfButton(AppStore& store, HostServices& host, QWidget* parent)
    : IconButton(Look::Ghost, parent), store_(store), host_(host) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(busyButtonFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("ExportPdfButton"));
    setFixedSize(24, 24);
    setIconSource(
        [this](const QColor& colour, int px, qreal dpr) {
            if (!busy_) return lucidePixmap(QStringLiteral("printer"), colour, px, dpr);
            const QPixmap loader = lucidePixmap(QStringLiteral("loader-circle"), colour, px, dpr);
            QPixmap turned(loader.size());
            turned.setDevicePixelRatio(loader.devicePixelRatio());
            turned.fill(Qt::transparent);
            QPainter p(&turned);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QSizeF half = loader.deviceIndependentSize() / 2;
            p.translate(half.width(), half.height());
            p.rotate(angle_);
            p.translate(-half.width(), -half.height());
            p.drawPixmap(0, 0, loader);
            return turned;
        },
        14);
    spin_ = new QTimer(this);
    spin_->setInterval(50);
    connect(spin_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &ExportPdfButton::exportChain);
    subscription_ = store_.subscribe(field::Locale, [this](FieldMask) { retranslate(); });
    retranslate();
}

void ExportPdfButton::retranslate() {
    const std::string& locale = store_.state().locale;
    const QString tip = QString::fromStdString(
        translate(locale, busy_ ? "chain.exportPdfBusyTitle" : "chain.exportPdfTitle"));
    setToolTip(tip);
    setAccessibleName(
        QString::fromStdString(translate(locale, busy_ ? "chain.exportPdfBusyAria" : "chain.exportPdfAria")));
}

void ExportPdfButton::setBusy(bool busy) {
    busy_ = busy;
    setEnabled(!busy);
    if (busy) {
        angle_ = 0;
        spin_->start();
    } else {
        spin_->stop();
    }
    retranslate();
    QAccessible::State changed;
    changed.busy = true;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

void ExportPdfButton::exportChain() {
    if (busy_) return;
    setBusy(true);
    QPointer<ExportPdfButton> self(this);
    exportChainReport(
        host_, chainReportDataFromStore(store_), this,
        [self](ReportExportOutcome outcome) {
            if (!self) return;
            tellExportOutcome(self->store_, self->host_, outcome, ReportScope::Chain);
            self->setBusy(false);
        },
        projectFolderOf(store_.state().projectFilePath));
}

}  // namespace zelkora
