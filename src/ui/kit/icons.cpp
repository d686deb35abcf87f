#include "ui/kit/icons.hpp"

#include <QFile>
#include <QHash>
#include <QIcon>
#include <QImage>

#include "ui/kit/svg_image.hpp"

namespace zelkora {
namespace {

QString colourText(const QColor& c) { return c.name(QColor::HexRgb); }

// The icon's SVG text with its currentColor replaced by the colour; empty when the resource cannot
// be read.
std::string iconSvgText(const QString& resourcePath, const QColor& stroke) {
    QFile f(resourcePath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    std::string text = f.readAll().toStdString();
    const std::string from = "currentColor";
    std::string to = stroke.name(QColor::HexRgb).toStdString();
    if (stroke.alpha() != 255)
        to = "rgba(" + std::to_string(stroke.red()) + "," + std::to_string(stroke.green()) + "," +
             std::to_string(stroke.blue()) + "," + std::to_string(stroke.alphaF()) + ")";
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

QPixmap rendered(const QString& key, const std::string& svg, const QColor& colour, int px, qreal dpr) {
    static QHash<QString, QPixmap> cache;
    const QString fullKey = key + QLatin1Char('|') + colourText(colour) + QLatin1Char('|') +
                            QString::number(colour.alpha()) + QLatin1Char('|') + QString::number(px) +
                            QLatin1Char('|') + QString::number(dpr);
    auto it = cache.constFind(fullKey);
    if (it != cache.constEnd()) return *it;
    QPixmap pixmap;
    if (!svg.empty()) {
        const int size = qMax(1, qRound(px * dpr));
        QImage image = renderSvgToSize(svg, QSize(size, size));
        if (!image.isNull()) {
            pixmap = QPixmap::fromImage(image);
            pixmap.setDevicePixelRatio(dpr);
        }
    }
    cache.insert(fullKey, pixmap);
    return pixmap;
}

std::string colourSvg(const QColor& colour) {
    // librsvg reads rgba() colours; keep the alpha so muted icons at an opacity draw as such.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3)
        .toStdString();
}

}  // namespace

QPixmap lucidePixmap(const QString& name, const QColor& colour, int px, qreal dpr) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    static QHash<QString, std::string> texts;
    // The SVG text is looked up once per name and colour; rendering is cached below.
    const QString textKey = name + colourText(colour) + QString::number(colour.alpha());
    auto it = texts.find(textKey);
    if (it == texts.end()) it = texts.insert(textKey, iconSvgText(path, colour));
    return rendered(QStringLiteral("lucide:") + name, *it, colour, px, dpr);
}

QIcon lucideIcon(const QString& name, const QColor& colour, int px) {
    if (px <= 0) return {};
    QIcon icon;
    for (int factor : {1, 2}) {
        const QPixmap pixmap = lucidePixmap(name, colour, px * factor);
        if (pixmap.isNull()) return {};
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap alignmentPixmap(ShaftHoleAlign align, const QColor& colour, int px, qreal dpr) {
    const char* cx = align == ShaftHoleAlign::Center ? "12" : align == ShaftHoleAlign::Left ? "7.5" : "16.5";
    const std::string c = colourSvg(colour);
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
        "<circle cx=\"12\" cy=\"12\" r=\"9\" fill=\"none\" stroke=\"" +
        c +
        "\" stroke-width=\"1.5\"/>"
        "<circle cx=\"" +
        std::string(cx) + "\" cy=\"12\" r=\"4.5\" fill=\"" + c + "\"/></svg>";
    return rendered(QStringLiteral("align:") + QString::fromLatin1(cx), svg, colour, px, dpr);
}

QPixmap shaftHoleTypePixmap(const QColor& colour, int px, qreal dpr) {
    const std::string c = colourSvg(colour);
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
        "<circle cx=\"12\" cy=\"12\" r=\"9\" fill=\"none\" stroke=\"" +
        c +
        "\" stroke-width=\"2\"/>"
        "<circle cx=\"12\" cy=\"12\" r=\"3.5\" fill=\"" +
        c + "\"/></svg>";
    return rendered(QStringLiteral("shaft-hole-type"), svg, colour, px, dpr);
}

}  // namespace zelkora
