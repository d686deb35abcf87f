/*
 * Builds the dialog that offers a newer release: both versions in the description, the server's
 * download label as plain text, an optional release time in local time, and a footer with the
 * download page on the left and Cancel and Download on the right. Both open buttons go through
 * openWebUrl, which refuses any address that is not a web address and warns when the host refuses
 * or cannot open it; the dialog stays open either way. Cancel and the base dialog's dismissed
 * signal both emit finished, leaving hiding and deletion to whoever listens. formatReleasedAt
 * turns ISO 8601 text into local time, with fixed patterns for zh-CN and en-US and the locale's
 * short format otherwise.
 */
#include "ui/dialogs/update_dialog.hpp"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimeZone>
#include <QUrl>
#include <QVBoxLayout>

#include "core/format/web_address.hpp"
#include "core/i18n/translate.hpp"
#include "ui/dialogs/dialog_fields.hpp"
#include "ui/host_services.hpp"
#include "ui/kit/button_styles.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {

// The footer's small buttons.
constexpr int SMALL_BUTTON_HEIGHT = 28;

// Only text of exactly ten characters (YYYY-MM-DD) is taken as a bare date; an invalid one of that
// length gives an invalid QDateTime without trying the date-time formats.
QDateTime parseReleasedAt(const QString& text) {
    // A date alone is midnight UTC, as a web page reads it; a date-time without offset is local.
    if (text.size() == 10) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        return d.isValid() ? QDateTime(d, QTime(0, 0), QTimeZone::utc()) : QDateTime();
    }
    // Fractional seconds are tried first, then plain ISO; if both fail dt stays invalid and
    // formatReleasedAt returns an empty string.
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
    return dt;
}

// A transparent footer button, used for Cancel; followTheme is given a lambda that rebuilds the
// style sheet from the current palette.
QPushButton* plainButton(AppStore& store, const QString& label) {
    auto* b = new QPushButton(label);
    b->setFixedHeight(SMALL_BUTTON_HEIGHT);
    // Not auto-default, so focusing it does not make it the dialog's default button.
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    followTheme(b, store, [b] {
        const ThemePalette& p = currentPalette();
        b->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid transparent;"
                           " border-radius: 0px; padding: 0px 10px; font-weight: 500; }"
                           "QPushButton:hover { background: %2; color: %3; }"
                           "QPushButton:focus { border-color: %4; }")
                .arg(cssColour(p.foreground), cssColour(p.accent), cssColour(p.accentForeground),
                     cssColour(p.ring)));
    });
    return b;
}

// Addresses from a server are opened only when they are web pages; the user hears when one is not,
// or when no browser opens it (the address is then shown to open by hand).
void openWebUrl(HostServices& host, const QString& url, const std::string& locale) {
    const QString title = text(locale, "update.title");
    // url, locale and title are captured by value, so tell can run later inside the openUrl
    // callback; only host is held by reference.
    auto tell = [&host, url, locale, title](const char* key) {
        host.messageBox(title, QString::fromStdString(translate(locale, key, {{"url", url.toStdString()}})),
                        MessageKind::Warning);
    };
    // Addresses that fail isWebAddress never reach the host.
    if (!isWebAddress(url.toStdString())) return tell("update.notWebAddress");
    host.openUrl(url, [tell](const HostResult<bool>& r) {
        if (r.ok()) return;
        // A NotAllowed refusal is reported like a non-web address; any other failure says no
        // browser opened it, with the address in the text.
        tell(r.failure == HostFailure::NotAllowed ? "update.notWebAddress" : "update.noBrowser");
    });
}

}  // namespace

QString formatReleasedAt(const std::string& releasedAt, const std::string& locale) {
    const QDateTime at = parseReleasedAt(QString::fromStdString(releasedAt));
    // An empty result hides the release line in the dialog.
    if (!at.isValid()) return {};
    // Converted to local time first, so a bare date read as UTC midnight is shown in the user's
    // own zone.
    const QDateTime local = at.toLocalTime();
    if (locale == "zh-CN")
        return QLocale(QLocale::Chinese, QLocale::China).toString(local, "yyyy/M/d HH:mm:ss");
    if (locale == "en-US")
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(local, "M/d/yyyy, h:mm:ss AP");
    // Any other locale name goes to QLocale's name constructor and its short date-time format.
    return QLocale(QString::fromStdString(locale)).toString(local, QLocale::ShortFormat);
}

UpdateDialog::UpdateDialog(AppStore& store, const UpdateCheckResult& result, const std::string& locale,
                           const std::string& downloadPageUrl, HostServices& host, QWidget* window)
    : ModalDialog(store, window, locale, Options{448, false, false}) {
    setObjectName(QStringLiteral("UpdateDialog"));
    setTitle(text(locale, "update.title"));
    setDescription(QString::fromStdString(
        translate(locale, "update.description",
                  {{"current", result.currentVersion}, {"latest", result.remoteVersion}})));
    bodyLayout()->setContentsMargins(24, 16, 24, 16);
    bodyLayout()->setSpacing(4);

    // The label is a child of the body widget, which owns and deletes it.
    label_ = new QLabel(QString::fromStdString(result.downloadLabel), body());
    label_->setObjectName(QStringLiteral("UpdateDownloadLabel"));
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);  // the label comes from a server
    // Selectable so the user can copy the label's text.
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label_->setStyleSheet(QStringLiteral("font-size: 14px;"));
    bodyLayout()->addWidget(label_);

    // A release date that is missing or no date leaves the line out.
    const QString date = result.releasedAt ? formatReleasedAt(*result.releasedAt, locale) : QString();
    released_ = new QLabel(body());
    released_->setObjectName(QStringLiteral("UpdateReleasedAt"));
    released_->setTextFormat(Qt::PlainText);
    // The text is set even when the date is empty; the next line then hides the label.
    released_->setText(
        QString::fromStdString(translate(locale, "update.releasedAt", {{"date", date.toStdString()}})));
    released_->setVisible(!date.isEmpty());
    bodyLayout()->addWidget(released_);
    // Restyled through followTheme so the muted colour comes from the current palette.
    followTheme(released_, store, [this] {
        released_->setStyleSheet(
            QStringLiteral("font-size: 12px; color: %1;").arg(cssColour(currentPalette().mutedForeground)));
    });

    page_ = new QPushButton(text(locale, "update.openDownloadPage"));
    page_->setObjectName(QStringLiteral("UpdateDownloadPage"));
    styleOutlineButton(page_, store, SMALL_BUTTON_HEIGHT);
    page_->setAutoDefault(false);
    // The download-page button sits apart on the footer's left, with Cancel and Download added
    // after it.
    setFooterLeft(page_);
    cancel_ = plainButton(store, text(locale, "common.cancel"));
    addFooterButton(cancel_);
    download_ = new QPushButton(text(locale, "update.download"));
    styleSolidButton(download_, store, SMALL_BUTTON_HEIGHT);
    download_->setAutoDefault(false);
    addFooterButton(download_);

    // A refused or failed open changes nothing.
    const QString pageUrl = QString::fromStdString(downloadPageUrl);
    const QString downloadUrl = QString::fromStdString(result.downloadUrl);
    // The lambdas hold host by reference, so the host must outlive the dialog; the addresses and
    // locale are copied.
    connect(page_, &QPushButton::clicked, this,
            [&host, pageUrl, locale] { openWebUrl(host, pageUrl, locale); });
    connect(download_, &QPushButton::clicked, this,
            [&host, downloadUrl, locale] { openWebUrl(host, downloadUrl, locale); });
    // Cancel only emits finished; hiding and deleting the dialog is left to the code connected to
    // that signal.
    connect(cancel_, &QPushButton::clicked, this, &UpdateDialog::finished);
    connect(this, &ModalDialog::dismissed, this, &UpdateDialog::finished);
}

}  // namespace zelkora
