// The reader of the program's own SVG, and its drawing, on arbitrary bytes: never a crash, a hang
// or a huge allocation, whatever the input.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "draw/simple_svg.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view svg(reinterpret_cast<const char*>(data), size);
    const zelkora::simple_svg::DocumentPtr doc = zelkora::simple_svg::parse(svg);
    if (!doc) return 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 32);
    cairo_t* cr = cairo_create(surface);
    zelkora::simple_svg::draw(*doc, cr, 48, 32);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}
