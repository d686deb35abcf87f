#include "ui/theme/style_sheet.hpp"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include "ui/theme/bundled_fonts.hpp"

namespace zelkora {

QColor blend(const QColor& over, const QColor& under, double opacity) {
    const double a = over.alphaF() * opacity;
    auto mix = [a](double o, double u) { return o * a + u * (1 - a); };
    return QColor::fromRgbF(static_cast<float>(mix(over.redF(), under.redF())),
                            static_cast<float>(mix(over.greenF(), under.greenF())),
                            static_cast<float>(mix(over.blueF(), under.blueF())));
}

namespace {

// The palette's colours as the style sheet writes them.
struct SheetColours {
    explicit SheetColours(const ThemePalette& p)
        : bg(cssColour(p.background)),
          fg(cssColour(p.foreground)),
          popover(cssColour(p.popover)),
          muted(cssColour(p.muted)),
          mutedFg(cssColour(p.mutedForeground)),
          accent(cssColour(p.accent)),
          accentFg(cssColour(p.accentForeground)),
          border(cssColour(p.border)),
          input(cssColour(p.input)),
          ring(cssColour(p.ring)),
          primary(cssColour(p.primary)),
          primaryFg(cssColour(p.primaryForeground)) {}
    QString bg, fg, popover, muted, mutedFg, accent, accentFg, border, input, ring, primary, primaryFg;
};

// Windows, scroll areas and tooltips.
QString windowRules(const SheetColours& c) {
    QString s;
    s += QStringLiteral(
             "QWidget { color: %1; font-size: 12px; }\n"
             "QMainWindow, QDialog, QScrollArea, QAbstractScrollArea > QWidget#qt_scrollarea_viewport,"
             " QStackedWidget { background: %2; }\n"
             "QScrollArea { border: none; }\n"
             // The square where two scroll bars meet takes the area's own background.
             "QAbstractScrollArea::corner { background: transparent; }\n")
             .arg(c.fg, c.bg);
    // Tooltips are drawn inverted.
    s += QStringLiteral(
             "QToolTip { background: %1; color: %2; border: 1px solid %1; border-radius: 0px;"
             " padding: 3px 6px; font-size: 12px; }\n")
             .arg(c.fg, c.bg);
    return s;
}

// The menu bar and menus.
QString menuRules(const SheetColours& c) {
    QString s;
    s += QStringLiteral(
             "QMenuBar { background: transparent; border: none; spacing: 0px; }\n"
             "QMenuBar::item { background: transparent; padding: 4px 8px; font-size: 12px; font-weight: 500; "
             "}\n"
             "QMenuBar::item:selected, QMenuBar::item:pressed { background: %1; color: %2; }\n"
             "QMenu { background: %3; color: %4; border: 1px solid %5; border-radius: 0px; padding: 4px; }\n"
             "QMenu::item { padding: 5px 24px 5px 8px; background: transparent; border-radius: 0px; }\n"
             "QMenu::item:selected { background: %1; color: %2; }\n"
             "QMenu::item:disabled { color: %6; }\n"
             "QMenu::separator { height: 1px; background: %5; margin: 4px -4px; }\n"
             "QMenu::right-arrow { width: 12px; height: 12px; }\n")
             .arg(c.accent, c.accentFg, c.popover, c.fg, c.border, c.mutedFg);
    return s;
}

// Push and tool buttons.
QString buttonRules(const SheetColours& c) {
    QString s;
    // Buttons: outlined by default, square.
    s += QStringLiteral(
             "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 0px;"
             " padding: 5px 12px; }\n"
             "QPushButton:hover { background: %4; color: %5; }\n"
             "QPushButton:pressed { background: %4; }\n"
             "QPushButton:disabled { color: %6; }\n"
             "QPushButton:default { background: %7; color: %8; border-color: %7; }\n"
             "QToolButton { border: none; border-radius: 0px; background: transparent; }\n"
             "QToolButton:hover { background: %4; }\n")
             .arg(c.bg, c.fg, c.input, c.accent, c.accentFg, c.mutedFg, c.primary, c.primaryFg);
    return s;
}

// Text fields, spin boxes, drop-downs and check boxes.
QString inputRules(const SheetColours& c) {
    QString s;
    s +=
        QStringLiteral(
            "QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox, QDateEdit {"
            " background: transparent; color: %1; border: 1px solid %2; border-radius: 0px; padding: 3px 6px;"
            " selection-background-color: %3; selection-color: %4; }\n"
            // The focus ring: 2 px in the ring colour, the padding 1 px less so the text stays put.
            "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus "
            "{"
            " border: 2px solid %5; padding: 2px 5px; }\n"
            "QComboBox QAbstractItemView { background: %6; color: %1; border: 1px solid %7;"
            " selection-background-color: %8; selection-color: %9; }\n")
            .arg(c.fg, c.input, c.primary, c.primaryFg, c.ring, c.popover, c.border, c.accent, c.accentFg);
    s += QStringLiteral(
             "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid %1; border-radius: 0px;"
             " background: transparent; }\n"
             "QCheckBox::indicator:checked { background: %2; border-color: %2; }\n")
             .arg(c.input, c.primary);
    return s;
}

// Scroll bars, table heads, tables and lists.
QString listRules(const SheetColours& c) {
    QString s;
    // Scroll bars: thin, square.
    s += QStringLiteral(
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
             "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n"
             "QScrollBar::handle { background: %1; border-radius: 0px; min-height: 24px; min-width: 24px; }\n"
             "QScrollBar::handle:hover { background: %2; }\n"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
             "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
             .arg(c.border, c.mutedFg);
    s += QStringLiteral(
             "QHeaderView::section { background: %1; color: %2; border: none; border-bottom: 1px solid %3;"
             " padding: 4px; }\n"
             "QTableView, QTreeView, QListView { background: %4; color: %5; border: 1px solid %3;"
             " gridline-color: %3; selection-background-color: %1; selection-color: %5; }\n")
             .arg(c.muted, c.mutedFg, c.border, c.bg, c.fg);
    s += QStringLiteral("QLabel { background: transparent; }\n");
    return s;
}

// The main layout's own parts.
QString layoutRules(const ThemePalette& p, const SheetColours& c) {
    QString s;
    const QString mutedOver = [&](double opacity) {
        return cssColour(blend(p.muted, p.background, opacity));
    }(0.4);
    s += QStringLiteral(
             "#TopBar { background: %1; border-bottom: 1px solid %2; }\n"
             "#ActivityBar { background: %3; border-right: 1px solid %2; }\n"
             "QToolButton#ActivityButton { border: none; border-left: 2px solid transparent; background: "
             "transparent; }\n"
             "QToolButton#ActivityButton[current=\"true\"] { border-left: 2px solid %4; }\n"
             "QToolButton#ActivityButton:hover { background: %5; }\n"
             "QToolButton#LayoutButton { border: none; background: transparent; }\n"
             "QToolButton#LayoutButton:hover { background: %5; }\n"
             "#ExplorerSidebar, #ExplorerContent { background: %6; border: none; }\n"
             "#ChainCount { color: %7; font-size: 10px; }\n"
             "QPushButton#ChainButton { text-align: left; border: none; background: transparent; padding: "
             "5px 8px; }\n"
             "QPushButton#ChainButton:hover { background: %8; }\n"
             "QPushButton#ChainButton[active=\"true\"] { background: %5; font-weight: 500; }\n"
             "QToolButton#ExplorerIconButton { border: none; background: transparent; }\n"
             "QToolButton#ExplorerIconButton:hover { background: %5; }\n"
             "QPushButton#AddChainButton { background: transparent; }\n"
             "#DiagramPanel { background: %9; border-top: 1px solid %2; }\n")
             .arg(mutedOver, c.border, cssColour(blend(p.muted, p.background, 0.3)), c.primary, c.muted,
                  cssColour(p.sidebar), c.mutedFg, cssColour(blend(p.muted, p.sidebar, 0.6)),
                  cssColour(blend(p.muted, p.background, 0.2)));
    return s;
}

}  // namespace

QString buildStyleSheet(const ThemePalette& p) {
    const SheetColours c(p);
    return windowRules(c) + menuRules(c) + buttonRules(c) + inputRules(c) + listRules(c) + layoutRules(p, c);
}

QPalette buildQPalette(const ThemePalette& p) {
    QPalette pal;
    const QColor border = blend(p.border, p.background, 1.0);
    pal.setColor(QPalette::Window, p.background);
    pal.setColor(QPalette::WindowText, p.foreground);
    pal.setColor(QPalette::Base, p.background);
    pal.setColor(QPalette::AlternateBase, p.muted);
    pal.setColor(QPalette::Text, p.foreground);
    pal.setColor(QPalette::Button, p.background);
    pal.setColor(QPalette::ButtonText, p.foreground);
    pal.setColor(QPalette::BrightText, p.destructive);
    pal.setColor(QPalette::Highlight, p.primary);
    pal.setColor(QPalette::HighlightedText, p.primaryForeground);
    pal.setColor(QPalette::ToolTipBase, p.foreground);
    pal.setColor(QPalette::ToolTipText, p.background);
    pal.setColor(QPalette::PlaceholderText, p.mutedForeground);
    pal.setColor(QPalette::Mid, border);
    pal.setColor(QPalette::Dark, border);
    pal.setColor(QPalette::Light, p.background);
    pal.setColor(QPalette::Midlight, p.muted);
    pal.setColor(QPalette::Shadow, border);
    pal.setColor(QPalette::Link, p.foreground);
    pal.setColor(QPalette::Disabled, QPalette::Text, p.mutedForeground);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, p.mutedForeground);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, p.mutedForeground);
    return pal;
}

namespace {

class ZelkoraStyle : public QProxyStyle {
public:
    ZelkoraStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        switch (hint) {
            case SH_ToolTip_WakeUpDelay:
            case SH_ToolTip_FallAsleepDelay:
                return 0;
            case SH_ToolTipLabel_Opacity:
                return 255;
            case SH_Menu_FadeOutOnHide:
                return 0;
            default:
                return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
    // The menu bar asks for its overflow button's icon when it is made; the base style would load
    // it from a picture file, which wakes every image-format plugin during the start.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton) return chevrons(false, option, widget);
        if (icon == SP_ToolBarVerticalExtensionButton) return chevrons(true, option, widget);
        return QProxyStyle::standardIcon(icon, option, widget);
    }

private:
    // Two chevrons pointing right (or down), drawn in the text colour at 1× and 2×.
    static QIcon chevrons(bool down, const QStyleOption* option, const QWidget* widget) {
        const QColor colour =
            option ? option->palette.color(QPalette::WindowText)
                   : (widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black));
        QIcon icon;
        for (int factor : {1, 2}) {
            QPixmap pixmap(16 * factor, 16 * factor);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(factor, factor);
            painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            for (double at : {4.0, 9.0}) {
                const QPolygonF arrow = down ? QPolygonF({{4, at - 1}, {8, at + 2}, {12, at - 1}})
                                             : QPolygonF({{at - 1, 4}, {at + 2, 8}, {at - 1, 12}});
                painter.drawPolyline(arrow);
            }
            painter.end();
            pixmap.setDevicePixelRatio(factor);
            icon.addPixmap(pixmap);
        }
        return icon;
    }
};

}  // namespace

QStyle* createApplicationStyle() { return new ZelkoraStyle; }

bool installInterfaceFont() {
    // The packaged fonts are extracted to files and offered to fontconfig and Qt from there (the
    // SVG renderer needs them as files anyway; a resource font would be read whole into memory and
    // known to fontconfig under a path that cairo cannot open).
    const auto& extracted = registerBundledFonts();
    // Qt gets one file per family from the renderer's registration; the interface needs every weight.
    const QStringList already = QFontDatabase::styles(QStringLiteral("Geist"));
    for (const std::string& path : extracted) {
        const QString file = QString::fromStdString(path);
        const QString style =
            file.section(u'/', -1).section(u'-', 1).section(u'.', 0, 0);  // "Geist-Medium.ttf"
        if (file.section(u'/', -1).startsWith(QStringLiteral("Geist-")) && !already.contains(style))
            QFontDatabase::addApplicationFont(file);
    }
    if (!QFontDatabase::families().contains(QStringLiteral("Geist"))) {
        // No writable cache folder: take the interface font straight from the resources.
        for (const char* file : {":/fonts/Geist-Regular.ttf", ":/fonts/Geist-Medium.ttf",
                                 ":/fonts/Geist-SemiBold.ttf", ":/fonts/Geist-Bold.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    // Geist has no Chinese glyphs, nor a few others the interface shows (σ, Σ, the full-width colon):
    // those come from the Chinese font. Its characters outside the ideographs, kana and hangul are
    // found first in a small font of their own, so an interface that shows no Chinese text never
    // opens the whole Chinese font.
    QStringList families;
    const QStringList available = QFontDatabase::families();
    for (const QString& family :
         {QStringLiteral("Geist"), QStringLiteral("Noto Sans SC Basic"), QStringLiteral("Noto Sans SC")})
        if (available.contains(family)) families << family;
    QFont font(families.isEmpty() ? QFont().family() : families.first());
    if (!families.isEmpty()) font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    QApplication::setFont(font);
    return families.contains(QStringLiteral("Geist"));
}

void applyTheme(QApplication& app, const ThemePalette& p) {
    setPaletteInForce(p);
    app.setPalette(buildQPalette(p));
    app.setStyleSheet(buildStyleSheet(p));
}

}  // namespace zelkora
