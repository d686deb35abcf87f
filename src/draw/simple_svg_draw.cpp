// Drawing a read document on cairo; texts through Pango with cairo's glyph cache.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "draw/simple_svg.hpp"
#include "draw/simple_svg_document.hpp"

namespace zelkora::simple_svg {

namespace {

// Draws one document on one cairo context and lives for a single draw() call. It builds each
// pattern tile at most once and a single Pango context, and frees them all when it goes.
class Painter {
public:
    Painter(const Document& doc, cairo_t* cr) : doc_(doc), cr_(cr) {}
    // Only tiles that some fill asked for were ever built; all other entries are still null.
    ~Painter() {
        for (cairo_pattern_t* p : patterns_)
            if (p) cairo_pattern_destroy(p);
        if (pango_) g_object_unref(pango_);
    }

    void drawAll() {
        // The pattern list gets one null entry per document pattern before any item is drawn.
        // patternFor checks indexes against this size, so without it every pattern fill would be
        // skipped.
        patterns_.assign(doc_.patterns.size(), nullptr);
        for (const Item& item : doc_.items) drawItem(cr_, item);
    }

private:
    // Adds the item's outline to the current path without painting it. Text items add nothing.
    static void pathOf(cairo_t* cr, const Item& item) {
        const double* v = item.v;
        switch (item.kind) {
            case Item::Kind::Line:
                cairo_move_to(cr, v[0], v[1]);
                cairo_line_to(cr, v[2], v[3]);
                break;
            case Item::Kind::Rect: {
                const double x = v[0], y = v[1], w = v[2], h = v[3];
                double rx = v[4], ry = v[5];
                // A negative radius means it was not given, so it takes the other one's value. If
                // both are missing they clamp to 0 and a plain rectangle is drawn. For example, rx
                // missing and ry = 4 on a 6 by 20 rect gives rx = 3 after clamping and ry = 4.
                if (rx < 0) rx = ry;
                if (ry < 0) ry = rx;
                rx = std::clamp(rx, 0.0, w / 2);
                ry = std::clamp(ry, 0.0, h / 2);
                if (rx <= 0 || ry <= 0) {
                    cairo_rectangle(cr, x, y, w, h);
                    break;
                }
                // Corners are quarter ellipses, drawn as circles in a scaled space.
                cairo_new_sub_path(cr);
                // The arc is drawn as a unit circle in a space scaled by rx and ry. Cairo stores
                // the path in device space, so the shape survives the restore, which puts the
                // matrix back for the rest of the path.
                const auto corner = [&](double cx, double cy, double from) {
                    cairo_save(cr);
                    cairo_translate(cr, cx, cy);
                    cairo_scale(cr, rx, ry);
                    cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
                    cairo_restore(cr);
                };
                // The corners go clockwise from the top right. Each cairo_arc joins its start to
                // the last point with a line, which draws the straight sides; the close draws the
                // top edge.
                corner(x + w - rx, y + ry, -M_PI / 2);
                corner(x + w - rx, y + h - ry, 0);
                corner(x + rx, y + h - ry, M_PI / 2);
                corner(x + rx, y + ry, M_PI);
                cairo_close_path(cr);
                break;
            }
            case Item::Kind::Circle:
                cairo_new_sub_path(cr);
                cairo_arc(cr, v[0], v[1], v[2], 0, 2 * M_PI);
                cairo_close_path(cr);
                break;
            case Item::Kind::Path:
                for (const PathOp& op : item.path) {
                    if (op.kind == PathOp::Kind::Move)
                        cairo_move_to(cr, op.x, op.y);
                    else if (op.kind == PathOp::Kind::Line)
                        cairo_line_to(cr, op.x, op.y);
                    else if (op.kind == PathOp::Kind::Curve)
                        cairo_curve_to(cr, op.x1, op.y1, op.x2, op.y2, op.x, op.y);
                    else
                        cairo_close_path(cr);
                }
                break;
            case Item::Kind::Text:
                break;
        }
    }

    // Sets the paint as the source; false when nothing is to be painted.
    bool setSource(cairo_t* cr, const Paint& paint, double opacity) {
        if (paint.kind == Paint::Kind::None || opacity <= 0) return false;
        if (paint.kind == Paint::Kind::Colour) {
            cairo_set_source_rgba(cr, paint.r, paint.g, paint.b, opacity * paint.a);
            return true;
        }
        // Pattern fills take the tile built on first use. A bad index gives null, and then nothing
        // is painted.
        cairo_pattern_t* p = patternFor(paint.pattern);
        if (!p) return false;
        cairo_set_source(cr, p);
        return true;
    }

    void fill(cairo_t* cr, const Style& st) {
        if (!setSource(cr, st.fill, st.fillOpacity)) return;
        // A pattern source carries no alpha of its own. So the fill is clipped to the shape and
        // painted with the opacity; clip_preserve keeps the path for the stroke, and the restore
        // drops the clip.
        if (st.fill.kind == Paint::Kind::Pattern && st.fillOpacity < 1) {
            cairo_save(cr);
            cairo_clip_preserve(cr);
            cairo_paint_with_alpha(cr, st.fillOpacity);
            cairo_restore(cr);
        } else {
            // The preserve leaves the path in place for stroke() to outline the same shape.
            cairo_fill_preserve(cr);
        }
    }

    void stroke(cairo_t* cr, const Style& st) {
        if (st.strokeWidth <= 0 || !setSource(cr, st.stroke, st.strokeOpacity)) return;
        cairo_set_line_width(cr, st.strokeWidth);
        // Width, cap, join and dash are set on every stroke, so one item's settings never carry
        // over to the next.
        cairo_set_line_cap(cr, st.cap == Style::Cap::Round    ? CAIRO_LINE_CAP_ROUND
                               : st.cap == Style::Cap::Square ? CAIRO_LINE_CAP_SQUARE
                                                              : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, st.join == Style::Join::Round   ? CAIRO_LINE_JOIN_ROUND
                                : st.join == Style::Join::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                : CAIRO_LINE_JOIN_MITER);
        // The style has no miter limit, so every stroke uses 4.
        cairo_set_miter_limit(cr, 4);
        // An empty dash list passes a count of 0, which turns dashing off.
        cairo_set_dash(cr, st.dash.data(), static_cast<int>(st.dash.size()), 0);
        cairo_stroke_preserve(cr);
    }

    // Lines are only stroked; other shapes are filled first and stroked on top. A rect or circle
    // with no size is skipped whole, stroke included.
    void drawItem(cairo_t* cr, const Item& item) {
        if (item.kind == Item::Kind::Text) {
            drawText(cr, item);
            return;
        }
        const double* v = item.v;
        if (item.kind == Item::Kind::Rect && (v[2] <= 0 || v[3] <= 0)) return;
        if (item.kind == Item::Kind::Circle && v[2] <= 0) return;
        // The path is cleared before it is built and again at the end, because fill and stroke
        // both keep it.
        cairo_new_path(cr);
        pathOf(cr, item);
        if (item.kind != Item::Kind::Line) fill(cr, item.style);
        stroke(cr, item.style);
        cairo_new_path(cr);
    }

    // A pattern tile drawn once per picture at the device's resolution, repeated by cairo.
    cairo_pattern_t* patternFor(int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= patterns_.size()) return nullptr;
        if (patterns_[index]) return patterns_[index];
        const Pattern& def = doc_.patterns[index];
        cairo_matrix_t ctm;
        cairo_get_matrix(cr_, &ctm);
        // The square root of the matrix's determinant gives one scale for both axes. At scale 2, a
        // 20 by 10 tile becomes 40 by 20 pixels. The tile is built with the matrix cr_ has at
        // first use and reused as it is afterwards.
        const double scale = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
        // On a page (PDF and the like) the tile stays vector graphics, sharp at any zoom.
        const cairo_surface_type_t target = cairo_surface_get_type(cairo_get_target(cr_));
        const bool vectorTarget = target == CAIRO_SURFACE_TYPE_PDF || target == CAIRO_SURFACE_TYPE_PS ||
                                  target == CAIRO_SURFACE_TYPE_SVG || target == CAIRO_SURFACE_TYPE_RECORDING;
        cairo_surface_t* tile = nullptr;
        double pxW = def.width, pxH = def.height;
        if (vectorTarget) {
            const cairo_rectangle_t extents{0, 0, def.width, def.height};
            tile = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        } else {
            // Rounding up and then scaling by pxW / width stretches pattern space exactly over
            // whole pixels, up to 1024 per side. For example, width 5 at scale 1.3 gives 7 pixels,
            // drawn at 1.4.
            pxW = std::clamp(std::ceil(def.width * scale), 1.0, 1024.0);
            pxH = std::clamp(std::ceil(def.height * scale), 1.0, 1024.0);
            tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(pxW), int(pxH));
        }
        cairo_t* tc = cairo_create(tile);
        // The pattern's own rectangle (x, y, width, height) is mapped onto the tile.
        cairo_scale(tc, pxW / def.width, pxH / def.height);
        cairo_translate(tc, -def.x, -def.y);
        cairo_matrix_t toTile;  // pattern space to tile pixels
        cairo_get_matrix(tc, &toTile);
        // Tile items are drawn the same way as page items. A pattern fill inside a tile gets its
        // own tile through patternFor.
        for (const Item& item : def.items) drawItem(tc, item);
        cairo_destroy(tc);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
        // The pattern keeps its own reference to the tile, so the tile lasts until the pattern is
        // destroyed.
        cairo_surface_destroy(tile);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        // User space to tile pixels: undo the pattern transform, then into the tile.
        cairo_matrix_t unrotate;
        cairo_matrix_init_rotate(&unrotate, -def.angle * M_PI / 180);
        cairo_matrix_t userToTile;
        // The first matrix is applied first: user space is turned back through the rotation, then
        // mapped into tile pixels. The result is taken as relative to the user space in force when
        // the pattern is set as the source.
        cairo_matrix_multiply(&userToTile, &unrotate, &toTile);
        cairo_pattern_set_matrix(p, &userToTile);
        patterns_[index] = p;
        return p;
    }

    // One context is made from the first cairo context that needs text, and it is used for all
    // later texts, including those in pattern tiles.
    PangoContext* pango(cairo_t* cr) {
        if (!pango_) {
            pango_ = pango_cairo_create_context(cr);
            // As librsvg sets them: outlines unhinted and placed at fractional positions, so a
            // picture looks the same at every scale.
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            pango_cairo_context_set_font_options(pango_, options);  // takes a copy
            cairo_font_options_destroy(options);
            pango_context_set_round_glyph_positions(pango_, FALSE);
        }
        return pango_;
    }

    // Works in two passes. Every span is measured first, because the anchor needs the whole run's
    // width. The spans are then drawn one after another.
    void drawText(cairo_t* cr, const Item& item) {
        PangoContext* ctx = pango(cr);
        struct Laid {
            PangoLayout* layout;
            double advance;
            double baseline;
            double height;
        };
        std::vector<Laid> laid;
        laid.reserve(item.spans.size());
        double total = 0;
        for (const Span& span : item.spans) {
            PangoLayout* layout = pango_layout_new(ctx);
            PangoFontDescription* desc = pango_font_description_new();
            pango_font_description_set_family(desc, span.style.fontFamily.c_str());
            pango_font_description_set_weight(desc, static_cast<PangoWeight>(span.style.fontWeight));
            // The font size is an absolute pixel size, given in Pango units.
            pango_font_description_set_absolute_size(desc, span.style.fontSize * PANGO_SCALE);
            pango_layout_set_font_description(layout, desc);
            pango_font_description_free(desc);
            pango_layout_set_text(layout, span.text.data(), static_cast<int>(span.text.size()));
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            const double advance = logical.width / double(PANGO_SCALE);
            // The baseline is the distance from the layout's top down to its first line's
            // baseline.
            laid.push_back({layout, advance, pango_layout_get_baseline(layout) / double(PANGO_SCALE),
                            logical.height / double(PANGO_SCALE)});
            // The run's width counts each span's dx and its advance; dy does not add to it.
            total += span.dx + advance;
        }
        // The anchor places the whole run, tspans included.
        double x = item.v[0];
        // With x = 100 and a total of 40, Middle starts the run at 80 and End at 60.
        if (item.style.anchor == Style::Anchor::Middle)
            x -= total / 2;
        else if (item.style.anchor == Style::Anchor::End)
            x -= total;
        double y = item.v[1];
        // Only the first span's font is used. For example, a baseline of 12 and a height of 16
        // give ascent 12 and descent 4, which moves y down by 4.
        if (item.style.centralBaseline && !laid.empty()) {
            // The central baseline lies halfway between the font's ascent and descent.
            const double ascent = laid.front().baseline;
            const double descent = laid.front().height - ascent;
            y += (ascent - descent) / 2;
        }
        for (std::size_t i = 0; i < item.spans.size(); ++i) {
            const Span& span = item.spans[i];
            // dx and dy add up, so each span is offset from where the one before it ended.
            x += span.dx;
            y += span.dy;
            // A span with no text or no fill is not drawn, but it still moves x on and its layout
            // is still freed.
            if (!span.text.empty() && setSource(cr, span.style.fill, span.style.fillOpacity)) {
                // A layout is drawn from its top-left corner, so the baseline height is taken off
                // y to put the text's baseline at y.
                cairo_move_to(cr, x, y - laid[i].baseline);
                pango_cairo_show_layout(cr, laid[i].layout);
                // Clears the current point that the move left behind.
                cairo_new_path(cr);
            }
            x += laid[i].advance;
            g_object_unref(laid[i].layout);
        }
    }

    const Document& doc_;
    cairo_t* cr_;
    // Indexed like doc_.patterns; each entry is null until that pattern is first used.
    std::vector<cairo_pattern_t*> patterns_;
    PangoContext* pango_ = nullptr;
};

}  // namespace

// The view box is fitted into the viewport with the smaller of the two scales and centred. For
// example, a 200 by 100 viewport and view box 0 0 50 50 give scale 2, a 100 by 100 drawing and an
// x offset of 50. Writing the test as !(width > 0) also catches NaN, so a bad size draws nothing.
void draw(const Document& doc, cairo_t* cr, double width, double height) {
    if (!(width > 0) || !(height > 0)) return;
    const double scale = std::min(width / doc.vbW, height / doc.vbH);
    cairo_save(cr);
    cairo_translate(cr, (width - doc.vbW * scale) / 2 - doc.vbX * scale,
                    (height - doc.vbH * scale) / 2 - doc.vbY * scale);
    cairo_scale(cr, scale, scale);
    {
        // The block ends the painter's life, and so frees every tile and the Pango context, before
        // the caller's state is put back.
        Painter painter(doc, cr);
        painter.drawAll();
    }
    cairo_restore(cr);
}

}  // namespace zelkora::simple_svg
