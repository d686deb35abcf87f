#include "report/report_images.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "draw/svg_document.hpp"
#include "report/pdf_export_error.hpp"
#include "report/report_page.hpp"

namespace zelkora::report {

namespace {

// A raster beyond this would take hundreds of megabytes: a wrong scale, not a picture.
constexpr double MAX_SIDE = 16384;
constexpr double MAX_PIXELS = 64.0 * 1024 * 1024;

// The opening svg tag, or an empty view.
std::string_view svgTag(std::string_view svg) {
    std::size_t pos = 0;
    while ((pos = svg.find("<svg", pos)) != std::string_view::npos) {
        const std::size_t after = pos + 4;
        if (after < svg.size() && (svg[after] == ' ' || svg[after] == '>' || svg[after] == '\n' ||
                                   svg[after] == '\t' || svg[after] == '\r' || svg[after] == '/')) {
            const std::size_t end = svg.find('>', after);
            if (end == std::string_view::npos) return {};
            return svg.substr(pos, end + 1 - pos);
        }
        pos = after;
    }
    return {};
}

}  // namespace

struct ReportImage::VectorDoc {
    SvgDocument doc;
};

ReportImage::~ReportImage() {
    if (raster_) cairo_surface_destroy(raster_);
}

std::string withSvgNamespace(const std::string& svg) {
    const std::string_view tag = svgTag(svg);
    if (tag.empty() || tag.find("xmlns") != std::string_view::npos) return svg;
    std::string out = svg;
    const std::size_t at = static_cast<std::size_t>(tag.data() - svg.data()) + 4;
    out.insert(at, " xmlns=\"http://www.w3.org/2000/svg\"");
    return out;
}

ImageSize fitImage(double pixelWidth, double pixelHeight) {
    const double r = pixelHeight / pixelWidth;
    ImageSize s{IMAGE_MAX_WIDTH, IMAGE_MAX_WIDTH * r};
    if (s.height > IMAGE_MAX_HEIGHT) s = {IMAGE_MAX_HEIGHT / r, IMAGE_MAX_HEIGHT};
    return s;
}

std::unique_ptr<ReportImage> ReportImage::fromSvg(const std::string& svg, double scale) {
    std::unique_ptr<ReportImage> image(new ReportImage());
    SvgDocument document = SvgDocument::load(withSvgNamespace(svg));
    // The figure's size is its view box, the space the charts and the diagram are laid out in;
    // else its width and height; else a wide strip.
    SvgSize size = document.viewBoxSize();
    if (size.empty()) size = document.intrinsicSize();
    if (size.empty()) size = {800, 200};
    image->figureSize_ = {size.width, size.height};
    if (!(scale > 0) || !std::isfinite(scale)) scale = RASTER_SCALE;
    image->pixelWidth_ = std::max(1.0, std::round(size.width * scale));
    image->pixelHeight_ = std::max(1.0, std::round(size.height * scale));

    if (document.direct()) {
        image->vector_ = std::make_unique<VectorDoc>(VectorDoc{std::move(document)});
        return image;
    }

    // Anything else goes through librsvg, at the raster scale.
    const double w = image->pixelWidth_, h = image->pixelHeight_;
    if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS)
        throw PdfExportError(PdfExportFailure::Canvas, "picture too large");
    if (!document.ok()) throw PdfExportError(PdfExportFailure::PictureRender, document.error());
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw PdfExportError(PdfExportFailure::Canvas, "no raster surface");
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const std::string cause = document.draw(cr, w, h);
    const bool ok = cause.empty() && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (!ok) {
        cairo_surface_destroy(surface);
        throw PdfExportError(PdfExportFailure::PictureRender, cause);
    }
    image->raster_ = surface;
    return image;
}

void ReportImage::draw(PdfDocument& doc, double x, double y, double width, double height) const {
    cairo_t* cr = doc.cairo();
    cairo_save(cr);
    cairo_translate(cr, mmToPt(x), mmToPt(y));
    cairo_rectangle(cr, 0, 0, mmToPt(width), mmToPt(height));
    cairo_clip_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    if (vector_) {
        (void)vector_->doc.draw(cr, mmToPt(width), mmToPt(height));  // cairo's failures stay in cr
    } else if (raster_) {
        cairo_scale(cr, mmToPt(width) / pixelWidth_, mmToPt(height) / pixelHeight_);
        cairo_set_source_surface(cr, raster_, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

void ReportImage::drawPart(PdfDocument& doc, double x, double y, double width, double height, double from,
                           double to) const {
    cairo_t* cr = doc.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, mmToPt(x), mmToPt(y), mmToPt(width), mmToPt(to - from));
    cairo_clip(cr);
    draw(doc, x, y - from, width, height);
    cairo_restore(cr);
}

}  // namespace zelkora::report
