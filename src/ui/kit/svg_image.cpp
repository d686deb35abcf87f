#include "ui/kit/svg_image.hpp"

#include <cairo.h>

#include <cmath>

#include "draw/svg_document.hpp"
#include "ui/theme/bundled_fonts.hpp"

namespace zelkora {
namespace {

// Beyond this an image would take hundreds of megabytes: a wrong scale, not a picture.
constexpr double MAX_SIDE = 16384;
constexpr double MAX_PIXELS = 64.0 * 1024 * 1024;

// Draws with cairo into a new transparent image; draw returns an error text or nothing.
template <typename Draw>
RenderedSvg drawInto(int width, int height, Draw&& draw) {
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE ||
        double(width) * double(height) > MAX_PIXELS) {
        return {QImage(),
                "SVG image size out of range: " + std::to_string(width) + "x" + std::to_string(height)};
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {QImage(), "out of memory for the SVG image"};
    image.fill(Qt::transparent);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        image.bits(), CAIRO_FORMAT_ARGB32, width, height, static_cast<int>(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    std::string error = draw(cr);
    if (error.empty() && cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        error = std::string("cairo error: ") + cairo_status_to_string(cairo_status(cr));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (!error.empty()) return {QImage(), error};
    return {image, {}};
}

// A document ready to draw, once the bundled fonts are where cairo can open them.
SvgDocument prepare(const std::string& svg, SvgDocument::Painter painter = SvgDocument::Painter::Any) {
    repairResourceFontPaths();  // registers the bundled fonts first, before any text is laid out
    return SvgDocument::load(svg, painter);
}

RenderedSvg draw(const SvgDocument& d, int width, int height) {
    return drawInto(width, height, [&](cairo_t* cr) { return d.draw(cr, width, height); });
}

}  // namespace

RenderedSvg renderSvgWithLibrsvg(const std::string& svg, QSize size) {
    const SvgDocument d = prepare(svg, SvgDocument::Painter::LibrsvgOnly);
    if (!d.ok()) return {QImage(), d.error()};
    return draw(d, size.width(), size.height());
}

RenderedSvg renderSvgChecked(const std::string& svg, double scale) {
    if (!std::isfinite(scale) || scale <= 0) return {QImage(), "SVG scale must be a positive number"};
    const SvgDocument d = prepare(svg);
    if (!d.ok()) return {QImage(), d.error()};
    const SvgSize size = d.intrinsicSize();
    if (size.empty()) return {QImage(), "SVG document has neither a size nor a view box"};
    const double w = std::ceil(size.width * scale - 1e-9);
    const double h = std::ceil(size.height * scale - 1e-9);
    if (w > MAX_SIDE || h > MAX_SIDE) return {QImage(), "SVG image size out of range"};
    return draw(d, int(w), int(h));
}

RenderedSvg renderSvgToSizeChecked(const std::string& svg, QSize size) {
    const SvgDocument d = prepare(svg);
    if (!d.ok()) return {QImage(), d.error()};
    return draw(d, size.width(), size.height());
}

QImage renderSvg(const std::string& svg, double scale) { return renderSvgChecked(svg, scale).image; }

QImage renderSvgToSize(const std::string& svg, QSize size) { return renderSvgToSizeChecked(svg, size).image; }

QSizeF svgIntrinsicSize(const std::string& svg) {
    const SvgDocument d = prepare(svg);
    const SvgSize size = d.intrinsicSize();
    return size.empty() ? QSizeF() : QSizeF(size.width, size.height);
}

}  // namespace zelkora
