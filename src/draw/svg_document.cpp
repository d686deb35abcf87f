#include "draw/svg_document.hpp"

#include <cairo.h>

#include "draw/rsvg_library.hpp"

namespace zelkora {

void SvgDocument::HandleDeleter::operator()(_RsvgHandle* h) const { g_object_unref(h); }

SvgDocument::SvgDocument(SvgDocument&&) noexcept = default;
SvgDocument& SvgDocument::operator=(SvgDocument&&) noexcept = default;
SvgDocument::~SvgDocument() = default;

SvgDocument SvgDocument::load(std::string_view svg, Painter painter) {
    SvgDocument d;
    if (painter == Painter::Any) d.direct_ = simple_svg::parse(svg);
    if (d.direct_) return d;
    if (svg.empty()) {
        d.error_ = "empty SVG document";
        return d;
    }
    std::string why;
    const RsvgLibrary* rsvg = rsvgLibrary(&why);
    if (!rsvg) {
        d.error_ = rsvgMissingText(why);
        return d;
    }
    GError* err = nullptr;
    RsvgHandle* h = rsvg->newFromData(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
    if (!h) {
        d.error_ = std::string("SVG parse error: ") + (err ? err->message : "unreadable SVG document");
        if (err) g_error_free(err);
        return d;
    }
    rsvg->setDpi(h, 96.0);
    d.handle_.reset(h);
    return d;
}

SvgSize SvgDocument::intrinsicSize() const {
    if (direct_) {
        SvgSize s;
        simple_svg::intrinsicSize(*direct_, s.width, s.height);
        return s;
    }
    if (!handle_) return {};
    const RsvgLibrary& rsvg = *rsvgLibrary();  // a handle means the library is loaded
    gdouble w = 0, h = 0;
    if (rsvg.intrinsicSizeInPixels(handle_.get(), &w, &h) && w > 0 && h > 0) return {w, h};
    return viewBoxSize();
}

SvgSize SvgDocument::viewBoxSize() const {
    SvgSize s;
    if (direct_) {
        simple_svg::viewBoxSize(*direct_, s.width, s.height);
    } else if (handle_) {
        gboolean hasW = FALSE, hasH = FALSE, hasVb = FALSE;
        RsvgLength lw{}, lh{};
        RsvgRectangle vb{};
        rsvgLibrary()->intrinsicDimensions(handle_.get(), &hasW, &lw, &hasH, &lh, &hasVb, &vb);
        if (hasVb && vb.width > 0 && vb.height > 0) s = {vb.width, vb.height};
    }
    return s;
}

std::string SvgDocument::draw(cairo_t* cr, double width, double height) const {
    if (direct_) {
        simple_svg::draw(*direct_, cr, width, height);
        return {};
    }
    if (!handle_) return error_;
    const RsvgRectangle viewport{0, 0, width, height};
    GError* err = nullptr;
    std::string error;
    if (!rsvgLibrary()->renderDocument(handle_.get(), cr, &viewport, &err))
        error = std::string("SVG render error: ") + (err ? err->message : "unknown");
    if (err) g_error_free(err);
    return error;
}

}  // namespace zelkora
