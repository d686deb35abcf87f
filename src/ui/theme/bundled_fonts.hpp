// The fonts compiled into the program (Qt resources under /fonts/) made visible to fontconfig, so
// that librsvg finds the interface font and the Chinese font by family name.
#pragma once

#include <string>
#include <vector>

namespace zelkora {

// Copies every font of the resource folder /fonts/ into the cache folder (once per content) and
// registers it with fontconfig's current configuration; with a GUI application running, a family
// Qt does not know yet is added to Qt's font database from the same file. Safe to call often: the work is
// done on the first call only. Returns the registered file paths (empty when the program carries no fonts).
const std::vector<std::string>& registerBundledFonts();

// Qt registers application fonts read from resources with fontconfig under their resource path
// (":/fonts/..."), which cairo cannot open: librsvg then draws with a broken face. This points
// every such entry at the extracted copy of the same file. Cheap; called before each rendering.
void repairResourceFontPaths();

// The folder the fonts are extracted to: $XDG_CACHE_HOME/zelkora/fonts (~/.cache/zelkora/fonts).
std::string bundledFontCacheDir();

}  // namespace zelkora
