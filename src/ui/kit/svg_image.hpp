// SVG text to a QImage for the screen: the views, the icons and the help. The document is read and
// drawn by draw/svg_document.* (the program's own pictures by the direct cairo + Pango painter,
// anything else by librsvg, which draws the patterns, dashes and nested svg elements of the other
// pictures); this adds the image, its size limits and the bundled fonts.
#pragma once

#include <QImage>
#include <QSize>
#include <string>

namespace zelkora {

// An image, or the reason there is none. The image is null exactly when error is not empty.
struct RenderedSvg {
    QImage image;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Draws the document at scale times its intrinsic size (width/height attributes, or the view box
// when those are missing), on a transparent ARGB32 premultiplied image.
RenderedSvg renderSvgChecked(const std::string& svg, double scale);
// Draws the document into an image of exactly this size, keeping the aspect ratio of the view box
// and centring it.
RenderedSvg renderSvgToSizeChecked(const std::string& svg, QSize size);

// The same, with a null QImage for any failure (unreadable SVG, no size, too large an image).
QImage renderSvg(const std::string& svg, double scale);
QImage renderSvgToSize(const std::string& svg, QSize size);

// Always through librsvg, whatever the document: the reference the direct drawing is held to.
RenderedSvg renderSvgWithLibrsvg(const std::string& svg, QSize size);

// The document's intrinsic size in pixels at scale 1, or an empty size when it cannot be read.
QSizeF svgIntrinsicSize(const std::string& svg);

}  // namespace zelkora
