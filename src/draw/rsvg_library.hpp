// librsvg, opened the first time a picture that our own SVG painter does not take is drawn: the
// start maps none of it (nor gdk-pixbuf, gio or libxml2 behind it), and a machine without it still
// draws every picture the program makes itself.
#pragma once

#include <librsvg/rsvg.h>

#include <string>

namespace zelkora {

// The librsvg functions the renderers call.
struct RsvgLibrary {
    decltype(&::rsvg_handle_new_from_data) newFromData;
    decltype(&::rsvg_handle_set_dpi) setDpi;
    decltype(&::rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSizeInPixels;
    decltype(&::rsvg_handle_get_intrinsic_dimensions) intrinsicDimensions;
    decltype(&::rsvg_handle_render_document) renderDocument;
};

// The library, opened once; nullptr when it cannot be, with the reason in *why where given.
const RsvgLibrary* rsvgLibrary(std::string* why = nullptr);

// The error text of a picture that needed librsvg where it is missing.
std::string rsvgMissingText(const std::string& why);

}  // namespace zelkora
