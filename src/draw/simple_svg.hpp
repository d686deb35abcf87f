// The SVG the program writes itself (distribution chart, chain diagram) drawn straight on cairo and
// Pango. librsvg turns every text into glyph outlines and every pattern fill into offscreen layers,
// which makes a fifty-row diagram cost tens of milliseconds; these pictures use a small, fixed part
// of SVG, so they are read into a list of shapes and drawn with cairo's glyph cache instead.
//
// The reader is strict: a document that uses anything outside that part (another element, a
// transform, a curve, a unit, a style sheet…) is not read, and the caller hands it to librsvg.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct _cairo cairo_t;

namespace zelkora::simple_svg {

struct Document;

struct DocumentDeleter {
    void operator()(Document* d) const;
};
using DocumentPtr = std::unique_ptr<Document, DocumentDeleter>;

// The document, or null when it lies outside the part of SVG drawn here (or is not well formed).
DocumentPtr parse(std::string_view svg);

// Size in pixels at scale 1: width and height when given, else the view box's.
void intrinsicSize(const Document& doc, double& width, double& height);
// The view box's width and height (every document read here has one).
void viewBoxSize(const Document& doc, double& width, double& height);

// Draws the document into the viewport (0, 0, width, height) of cr, fitting the view box with its
// aspect kept and centred, as librsvg's render_document does. Failures show in cairo_status(cr).
void draw(const Document& doc, cairo_t* cr, double width, double height);

}  // namespace zelkora::simple_svg
