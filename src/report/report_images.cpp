#include "report/report_images.hpp"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "draw/simple_svg.hpp"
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

// The value of an attribute of a tag (quoted with " or '), if present.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    std::size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        const bool startsWord = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
        std::size_t p = pos + name.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (startsWord && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                const std::size_t close = tag.find(tag[p], p + 1);
                if (close == std::string_view::npos) return std::nullopt;
                return tag.substr(p + 1, close - p - 1);
            }
        }
        pos += name.size();
    }
    return std::nullopt;
}

std::vector<double> numbers(std::string_view text) {
    std::vector<double> out;
    std::string s(text);
    for (char& c : s)
        if (c == ',') c = ' ';
    const char* p = s.c_str();
    while (*p) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) return {};  // not a number
        out.push_back(v);
        p = end;
    }
    return out;
}

// A plain number, optionally followed by "px".
std::optional<double> plainLength(std::string_view text) {
    std::string s(text);
    if (s.size() > 2 && s.compare(s.size() - 2, 2, "px") == 0) s.resize(s.size() - 2);
    const std::vector<double> n = numbers(s);
    if (n.size() != 1 || !std::isfinite(n[0])) return std::nullopt;
    return n[0];
}

}  // namespace

struct ReportImage::VectorDoc {
    simple_svg::DocumentPtr doc;
};

ReportImage::~ReportImage() {
    if (raster_) cairo_surface_destroy(raster_);
}

ImageSize svgSize(const std::string& svg) {
    const std::string_view tag = svgTag(svg);
    if (auto vb = attribute(tag, "viewBox")) {
        const std::vector<double> n = numbers(*vb);
        if (n.size() == 4 && std::all_of(n.begin(), n.end(), [](double v) { return std::isfinite(v); }) &&
            n[2] > 0 && n[3] > 0)
            return {n[2], n[3]};
    }
    const auto w = attribute(tag, "width");
    const auto h = attribute(tag, "height");
    if (w && h) {
        const auto wv = plainLength(*w);
        const auto hv = plainLength(*h);
        if (wv && hv && *wv > 0 && *hv > 0) return {*wv, *hv};
    }
    return {800, 200};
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
    const ImageSize size = svgSize(svg);
    if (!(scale > 0) || !std::isfinite(scale)) scale = RASTER_SCALE;
    image->pixelWidth_ = std::max(1.0, std::round(size.width * scale));
    image->pixelHeight_ = std::max(1.0, std::round(size.height * scale));

    if (simple_svg::DocumentPtr doc = simple_svg::parse(svg)) {
        image->vector_ = std::make_unique<VectorDoc>(VectorDoc{std::move(doc)});
        return image;
    }

    // Anything else goes through librsvg, at the raster scale.
    const double w = image->pixelWidth_, h = image->pixelHeight_;
    if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS)
        throw PdfExportError(PdfExportFailure::Canvas, "picture too large");
    const SvgDocument document = SvgDocument::load(withSvgNamespace(svg), SvgDocument::Painter::LibrsvgOnly);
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
        simple_svg::draw(*vector_->doc, cr, mmToPt(width), mmToPt(height));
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
