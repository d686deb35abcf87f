#include "ui/help/help_pictures.hpp"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <cmath>

#include "ui/kit/svg_image.hpp"

namespace zelkora {

namespace {

struct Source {
    std::string svg;
    std::optional<FormulaMetrics> metrics;
};

QByteArray readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

const Source& formulaSource(const QString& key) {
    static QHash<QString, Source> cache;
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    Source s;
    s.svg = readResource(formulaResource(key)).toStdString();
    // viewBox="minX -ascent width ascent+depth", in thousandths of an em.
    static const QRegularExpression viewBox(
        QStringLiteral(R"re(viewBox="([-\d.]+) ([-\d.]+) ([\d.]+) ([\d.]+)")re"));
    const QRegularExpressionMatch m = viewBox.match(QString::fromStdString(s.svg.substr(0, 600)));
    if (m.hasMatch()) {
        const double y = m.captured(2).toDouble();
        const double w = m.captured(3).toDouble();
        const double h = m.captured(4).toDouble();
        if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))
            s.metrics = FormulaMetrics{w / 1000, -y / 1000, (h + y) / 1000};
    }
    return *cache.insert(key, std::move(s));
}

QString cacheKey(const QString& name, const QColor& colour, QSizeF size, qreal dpr) {
    return name + u'|' + colour.name(QColor::HexArgb) + u'|' + QString::number(qRound(size.width() * dpr)) +
           u'x' + QString::number(qRound(size.height() * dpr));
}

QHash<QString, QImage>& imageCache() {
    static QHash<QString, QImage> cache;
    // Themes and zoom levels come and go; a bound keeps a long session small.
    if (cache.size() > 2000) cache.clear();
    return cache;
}

QImage draw(const std::string& svg, QSizeF sizePx, qreal dpr) {
    const QSize device(qMax(1, qRound(sizePx.width() * dpr)), qMax(1, qRound(sizePx.height() * dpr)));
    QImage image = renderSvgToSize(svg, device);
    if (!image.isNull()) image.setDevicePixelRatio(dpr);
    return image;
}

}  // namespace

QString formulaResource(const QString& key) {
    return QStringLiteral(":/help/math/") + key + QStringLiteral(".svg");
}

std::optional<FormulaMetrics> formulaMetrics(const QString& key) { return formulaSource(key).metrics; }

QImage formulaImage(const QString& key, const QColor& colour, QSizeF sizePx, qreal dpr) {
    const QString id = cacheKey(key, colour, sizePx, dpr);
    auto& cache = imageCache();
    auto it = cache.find(id);
    if (it != cache.end()) return *it;
    const Source& source = formulaSource(key);
    if (!source.metrics) return {};
    // MathJax draws in currentColor; the article's text colour takes its place.
    std::string svg = source.svg;
    const std::string name = colour.name(QColor::HexRgb).toStdString();
    for (std::size_t at = svg.find("currentColor"); at != std::string::npos;
         at = svg.find("currentColor", at)) {
        svg.replace(at, 12, name);
        at += name.size();
    }
    if (colour.alphaF() < 1.0) {
        const std::string opacity = " opacity=\"" + std::to_string(colour.alphaF()) + "\"";
        const std::size_t g = svg.find("<g ");
        if (g != std::string::npos) svg.insert(g + 2, opacity);
    }
    QImage image = draw(svg, sizePx, dpr);
    cache.insert(id, image);
    return image;
}

QString figureResource(const QString& url) {
    static const QString prefix = QStringLiteral("/help/images/");
    if (!url.startsWith(prefix) || url.contains(QStringLiteral(".."))) return {};
    return u':' + url;
}

QSizeF figureSize(const QString& url) {
    const QString path = figureResource(url);
    if (path.isEmpty()) return {};
    static QHash<QString, QSizeF> sizes;
    auto it = sizes.find(path);
    if (it != sizes.end()) return *it;
    const QSizeF size = svgIntrinsicSize(readResource(path).toStdString());
    sizes.insert(path, size);
    return size;
}

QImage figureImage(const QString& url, QSizeF sizePx, qreal dpr) {
    const QString path = figureResource(url);
    if (path.isEmpty()) return {};
    const QString id = cacheKey(path, QColor(), sizePx, dpr);
    auto& cache = imageCache();
    auto it = cache.find(id);
    if (it != cache.end()) return *it;
    QImage image = draw(readResource(path).toStdString(), sizePx, dpr);
    cache.insert(id, image);
    return image;
}

}  // namespace zelkora
