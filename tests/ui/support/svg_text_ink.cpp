#include "support/svg_text_ink.hpp"

#include <QImage>
#include <QRegularExpression>
#include <cmath>

#include "ui/kit/svg_image.hpp"

namespace zelkora::test {

namespace {

struct Root {
    double x = 0, y = 0, w = 0, h = 0;
    QString fontFamily;
};

Root rootOf(const QString& svg) {
    Root r;
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("viewBox=\"([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+) ([-\\d.e]+)\""))
            .match(svg);
    if (box.hasMatch()) {
        r.x = box.captured(1).toDouble();
        r.y = box.captured(2).toDouble();
        r.w = box.captured(3).toDouble();
        r.h = box.captured(4).toDouble();
    }
    const QRegularExpressionMatch font =
        QRegularExpression(QStringLiteral("<svg[^>]*font-family=\"([^\"]*)\"")).match(svg);
    if (font.hasMatch()) r.fontFamily = font.captured(1);
    return r;
}

}  // namespace

std::vector<TextInk> textInkBoxes(const std::string& svgText, double pixelsPerUnit) {
    const QString svg = QString::fromStdString(svgText);
    const Root root = rootOf(svg);
    // Room of one picture size on every side: a label pushed out of the picture still shows.
    const double margin = std::max(root.w, root.h);
    const double w = root.w + 2 * margin;
    const double h = root.h + 2 * margin;
    const QSize pixels(static_cast<int>(std::ceil(w * pixelsPerUnit)),
                       static_cast<int>(std::ceil(h * pixelsPerUnit)));
    const QString head = QStringLiteral(
                             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%1 %2 %3 %4\" width=\"%3\" "
                             "height=\"%4\" font-family=\"%5\">\n")
                             .arg(root.x - margin)
                             .arg(root.y - margin)
                             .arg(w)
                             .arg(h)
                             .arg(root.fontFamily);

    std::vector<TextInk> out;
    static const QRegularExpression textElement(QStringLiteral("<text[^>]*>.*?</text>"),
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    for (auto it = textElement.globalMatch(svg); it.hasNext();) {
        const QString element = it.next().captured(0);
        TextInk ink;
        ink.text = QString(element).remove(tags);
        const QImage image =
            renderSvgToSize((head + element + QStringLiteral("\n</svg>\n")).toStdString(), pixels);
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(line[x]) < 32) continue;  // faint antialiasing is no ink
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right >= 0) {
            const double s = static_cast<double>(image.width()) / w;
            ink.box = QRectF(left / s - margin + root.x, top / s - margin + root.y, (right + 1 - left) / s,
                             (bottom + 1 - top) / s);
        }
        out.push_back(std::move(ink));
    }
    return out;
}

QString textInkFaults(const std::string& svg, double slack) {
    const Root root = rootOf(QString::fromStdString(svg));
    const QRectF picture(root.x, root.y, root.w, root.h);
    const std::vector<TextInk> inks = textInkBoxes(svg);
    QStringList faults;
    for (std::size_t i = 0; i < inks.size(); ++i) {
        const QRectF& a = inks[i].box;
        if (a.isEmpty()) continue;
        if (!picture.adjusted(-slack, -slack, slack, slack).contains(a))
            faults << QStringLiteral("\"%1\" leaves the picture (%2..%3 of 0..%4)")
                          .arg(inks[i].text)
                          .arg(a.left())
                          .arg(a.right())
                          .arg(root.w);
        for (std::size_t j = i + 1; j < inks.size(); ++j) {
            const QRectF overlap = a.intersected(inks[j].box);
            if (overlap.width() > slack && overlap.height() > slack)
                faults << QStringLiteral("\"%1\" covers \"%2\"").arg(inks[i].text, inks[j].text);
        }
    }
    return faults.join(u'\n');
}

}  // namespace zelkora::test
