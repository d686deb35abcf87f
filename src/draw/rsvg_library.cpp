/*
 * Loads librsvg at run time by its shared-object name and fills a table of function pointers from
 * it. rsvgLibrary runs the loading once under std::call_once and keeps the outcome in
 * function-local statics for the life of the process. Every later call gets the same table back,
 * or nullptr together with the stored reason. rsvgMissingText wraps that reason into the error
 * shown for a picture that needed the library.
 */
#include "draw/rsvg_library.hpp"

#include <dlfcn.h>

#include <mutex>

namespace zelkora {

namespace {

constexpr const char* RSVG_SONAME = "librsvg-2.so.2";

template <typename F>
bool resolve(void* handle, const char* name, F& slot, std::string& why) {
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        // The name is written only while why is still empty, so the first missing symbol is the
        // one recorded and later misses leave it as it is.
        if (why.empty()) why = std::string(RSVG_SONAME) + " has no " + name;
        return false;
    }
    slot = reinterpret_cast<F>(symbol);
    return true;
}

bool load(RsvgLibrary& r, std::string& why) {
    // Never closed: GObject types it registers must stay.
    void* handle = dlopen(RSVG_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        why = error ? error : RSVG_SONAME;
        return false;
    }
    // Every symbol is looked up, so that `why` names the last one missing.
    bool ok = resolve(handle, "rsvg_handle_new_from_data", r.newFromData, why);
    // resolve is called before `&& ok`, so a failed earlier lookup never short-circuits the later
    // ones.
    ok = resolve(handle, "rsvg_handle_set_dpi", r.setDpi, why) && ok;
    ok = resolve(handle, "rsvg_handle_get_intrinsic_size_in_pixels", r.intrinsicSizeInPixels, why) && ok;
    ok = resolve(handle, "rsvg_handle_get_intrinsic_dimensions", r.intrinsicDimensions, why) && ok;
    return resolve(handle, "rsvg_handle_render_document", r.renderDocument, why) && ok;
}

}  // namespace

const RsvgLibrary* rsvgLibrary(std::string* why) {
    static std::once_flag once;
    static RsvgLibrary library{};
    static bool ok = false;
    static std::string reason;
    // Concurrent first callers wait until the single load has finished; a failed load is never
    // retried.
    std::call_once(once, [] { ok = load(library, reason); });
    if (!ok && why) *why = reason;
    return ok ? &library : nullptr;
}

std::string rsvgMissingText(const std::string& why) {
    return "this picture needs the librsvg library (Debian package librsvg2-2), which could not be loaded: " +
           why;
}

}  // namespace zelkora
