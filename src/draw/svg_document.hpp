// An SVG document ready to draw on cairo: the program's own pictures through the direct painter
// (simple_svg.hpp), any other document through librsvg, opened on first use (rsvg_library.hpp).
// The one place that hands a document to librsvg and reads a document's intrinsic size; the screen's
// images (ui/kit/svg_image.*) draw through it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "draw/simple_svg.hpp"

typedef struct _cairo cairo_t;
struct _RsvgHandle;

namespace zelkora {

struct SvgSize {
    double width = 0;
    double height = 0;
    bool empty() const { return !(width > 0 && height > 0); }
};

class SvgDocument {
public:
    enum class Painter { Any, LibrsvgOnly };

    // Reads the document; error() says why it cannot be drawn. With LibrsvgOnly even the program's
    // own pictures go to librsvg: the reference the direct painter is held to.
    static SvgDocument load(std::string_view svg, Painter painter = Painter::Any);

    SvgDocument(SvgDocument&&) noexcept;
    SvgDocument& operator=(SvgDocument&&) noexcept;
    ~SvgDocument();

    bool ok() const { return direct_ || handle_; }
    // Whether the program's own painter draws it (as vectors); else librsvg does.
    bool direct() const { return direct_ != nullptr; }
    const std::string& error() const { return error_; }

    // Size in pixels at scale 1: width and height when given, else the view box's; empty when the
    // document has neither.
    SvgSize intrinsicSize() const;
    // The view box's width and height; empty when it has none with both above 0.
    SvgSize viewBoxSize() const;

    // Draws into the viewport (0, 0, width, height) of cr, fitting the view box with its aspect kept
    // and centred. Returns an error text, or nothing; cairo's own failures show in cairo_status(cr).
    std::string draw(cairo_t* cr, double width, double height) const;

private:
    SvgDocument() = default;
    struct HandleDeleter {
        void operator()(_RsvgHandle* h) const;
    };
    simple_svg::DocumentPtr direct_;
    std::unique_ptr<_RsvgHandle, HandleDeleter> handle_;
    std::string error_;
};

}  // namespace zelkora
