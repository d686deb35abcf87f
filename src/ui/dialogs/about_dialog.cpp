/*
 * Builds the About dialog in its constructor: the product name, a grid of labelled facts (authors,
 * version, build date), a download button styled as a link and an OK footer button. The theme
 * callback recolours the fact labels and the link each time the palette changes. OK and dismissal
 * both only emit finished, so closing the dialog is left to whoever listens.
 */
#include "ui/dialogs/about_dialog.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/store/app_store.hpp"
#include "ui/dialogs/about_facts.hpp"
#include "ui/dialogs/dialog_fields.hpp"
#include "ui/host_services.hpp"
#include "ui/kit/button_styles.hpp"
#include "ui/kit/plain_text.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

AboutDialog::AboutDialog(AppStore& store, HostServices& host, QWidget* window)
    : ModalDialog(store, window, store.state().locale, Options{448, false, false}) {
    const std::string locale = store.state().locale;
    setTitle(text(locale, "about.title"));
    bodyLayout()->setContentsMargins(24, 20, 24, 20);
    bodyLayout()->setSpacing(16);

    auto* name = new QLabel(QString::fromUtf8(ABOUT_PRODUCT_NAME), body());
    QFont nf = name->font();
    nf.setPixelSize(16);
    nf.setWeight(QFont::DemiBold);
    // 97.5 % letter spacing draws the name slightly tighter than the font's default.
    nf.setLetterSpacing(QFont::PercentageSpacing, 97.5);
    name->setFont(nf);
    // The window's style sheet gives every widget 12 px; a rule of the label's own wins over it.
    name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    bodyLayout()->addWidget(name);

    auto* facts = new QWidget(body());
    auto* grid = new QGridLayout(facts);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(10);
    grid->setColumnMinimumWidth(0, 64);
    grid->setColumnStretch(1, 1);
    // Each pair is a catalogue key for the label and the text of its value. The author list comes
    // from the build setting, joined for the locale.
    const std::pair<const char*, QString> rows[] = {
        {"about.authors", QString::fromStdString(joinAndList(authorNames(), locale))},
        {"about.version", QString::fromUtf8(ABOUT_VERSION)},
        {"about.date", QString::fromUtf8(ABOUT_BUILD_DATE)},
    };
    // The labels are kept so the theme callback can recolour them.
    QList<QLabel*> labels;
    int r = 0;
    for (const auto& [key, value] : rows) {
        auto* l = new QLabel(text(locale, key), facts);
        // plainLabel is used for the values, which are selectable and wrap.
        auto* v = plainLabel(facts);
        v->setText(value);
        v->setWordWrap(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The value takes its label's text as its accessible name, so it is announced with what it
        // is.
        v->setAccessibleName(l->text());
        for (QLabel* x : {l, v}) {
            QFont f = x->font();
            f.setPixelSize(12);
            x->setFont(f);
        }
        // The fixed 64 px matches the column's minimum width, so every value starts at the same x.
        l->setFixedWidth(64);
        labels << l;
        grid->addWidget(l, r, 0, Qt::AlignTop);
        grid->addWidget(v, r, 1, Qt::AlignTop);
        ++r;
    }
    bodyLayout()->addWidget(facts);

    download_ = new QPushButton(text(locale, "about.downloads"), body());
    download_->setFlat(true);
    download_->setCursor(Qt::PointingHandCursor);
    bodyLayout()->addWidget(download_, 0, Qt::AlignLeft);
    // The list of labels is copied into the callback, which runs again on every palette change.
    followTheme(this, appStore(), [labels, this] {
        const ThemePalette& p = currentPalette();
        for (QLabel* l : labels)
            l->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(p.mutedForeground)));
        // A link: no boxed focus frame; keyboard focus shows in the text colour instead.
        download_->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                           " padding: 0px; text-decoration: underline; font-size: 12px;"
                           " outline: none; }"
                           "QPushButton:hover { color: %2; }"
                           "QPushButton:focus { color: %3; }")
                .arg(cssColour(p.primary), cssColour(withAlpha(p.primary, 0.8)), cssColour(p.foreground)));
    });
    // A failure to open the page is ignored.
    connect(download_, &QPushButton::clicked, this,
            [&host] { host.openUrl(QString::fromUtf8(DOWNLOAD_PAGE_URL), [](HostResult<bool>) {}); });

    auto* ok = solidButton(appStore(), text(locale, "common.ok"));
    addFooterButton(ok);
    connect(ok, &QPushButton::clicked, this, &AboutDialog::finished);
    // Dismissal is treated the same as OK.
    connect(this, &ModalDialog::dismissed, this, &AboutDialog::finished);
}

}  // namespace zelkora
