/*
 * Loads an SVG from the Qt resource system, replaces each currentColor in its text with a chosen
 * colour, and renders the result into a QIcon. iconFromSvgResource calls iconSvgText, which
 * resolves the path with resourceFilePath and writes the colour with colourText. It then passes
 * the text to renderSvgToSize once per pixel density.
 */
#include "render/svg_icon.hpp"

#include <QFile>
#include <QPixmap>

#include "render/render_svg.hpp"

namespace zelkora {
namespace {

// Makes any path a Qt resource path: "icons/plus.svg" and "/icons/plus.svg" both become
// ":/icons/plus.svg", and ":/icons/plus.svg" is returned unchanged.
QString resourceFilePath(const QString& path) {
    if (path.startsWith(QLatin1Char(':'))) return path;
    if (path.startsWith(QLatin1Char('/'))) return QLatin1Char(':') + path;
    return QStringLiteral(":/") + path;
}

// An opaque colour gives "#rrggbb". Otherwise alpha is written as a 0–1 fraction, so alpha 128
// gives "rgba(r,g,b,0.501961)".
std::string colourText(const QColor& c) {
    if (c.alpha() == 255) return c.name(QColor::HexRgb).toStdString();
    return "rgba(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
           std::to_string(c.blue()) + "," + std::to_string(c.alphaF()) + ")";
}

}  // namespace

std::string iconSvgText(const QString& resourcePath, const QColor& stroke) {
    QFile f(resourceFilePath(resourcePath));
    if (!f.open(QIODevice::ReadOnly)) return {};
    std::string text = f.readAll().toStdString();
    const std::string from = "currentColor";
    const std::string to = colourText(stroke);
    // The next search starts after the inserted colour text, so replacement text is never searched
    // again.
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

QIcon iconFromSvgResource(const QString& resourcePath, const QColor& stroke, int px) {
    if (px <= 0) return {};
    const std::string svg = iconSvgText(resourcePath, stroke);
    if (svg.empty()) return {};
    QIcon icon;
    // The icon gets two pixmaps, at px and at 2×px. If either render fails, the whole icon is null
    // rather than partly filled.
    for (int factor : {1, 2}) {
        QImage image = renderSvgToSize(svg, QSize(px * factor, px * factor));
        if (image.isNull()) return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace zelkora
