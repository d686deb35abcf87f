#include "ui/theme/bundled_fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtGlobal>
#include <mutex>

namespace zelkora {
namespace {

// fontconfig reads fonts from files only, so the resource copy is written out once; a file of the
// same size is taken as already written (the fonts of one build never change size in place). The
// size is compared before the resource is read: the Chinese font alone is over 10 MB.
bool writeIfChanged(const QString& path, QFile& in) {
    QFileInfo info(path);
    if (info.exists() && info.size() == in.size()) return true;
    const QByteArray data = in.readAll();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (out.write(data) != data.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// The family fontconfig knows for a file of the application's fonts, from the patterns it already
// holds (reading the file again would scan the whole Chinese font).
QString familyOf(FcConfig* config, const QByteArray& file) {
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* path = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) == FcResultMatch && path &&
            file == reinterpret_cast<const char*>(path) &&
            FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
            return QString::fromUtf8(reinterpret_cast<const char*>(family));
    }
    return {};
}

// Qt widgets fall back only to families in Qt's own database. Qt fills it from fontconfig when it
// is first asked, so a font that fontconfig holds by then is there without a scan of its own; one
// that is not (Qt was asked earlier) is added from its file.
void offerToQt(FcConfig* config, const QByteArray& file) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    const QString family = familyOf(config, file);
    if (family.isEmpty() || QFontDatabase::hasFamily(family)) return;
    if (QFontDatabase::addApplicationFont(QFile::decodeName(file)) < 0)
        qWarning("Qt refused the font %s", file.constData());
}

std::vector<std::string> registerAll() {
    std::vector<std::string> registered;
    QDir resources(QStringLiteral(":/fonts"));
    const QStringList names =
        resources.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) return registered;
    const QString dir = QString::fromStdString(bundledFontCacheDir());
    if (!QDir().mkpath(dir)) {
        qWarning("Failed to create the font cache folder: %s", qPrintable(dir));
        return registered;
    }
    std::vector<QByteArray> files;
    for (const QString& name : names) {
        QFile in(resources.filePath(name));
        if (!in.open(QIODevice::ReadOnly)) continue;
        const QString target = dir + QLatin1Char('/') + name;
        if (!writeIfChanged(target, in)) {
            qWarning("Failed to extract the font %s", qPrintable(name));
            continue;
        }
        files.push_back(QFile::encodeName(target));
    }
    // The folder as a whole: fontconfig keeps a cache of it, so after the first start the fonts'
    // names and character sets come from that mapped cache instead of a scan of every file (the
    // Chinese font is over 10 MB). A font it did not take is added on its own.
    FcConfig* config = FcConfigGetCurrent();
    const QByteArray folder = QFile::encodeName(dir);
    FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.constData()));
    for (const QByteArray& file : files) {
        const bool known = !familyOf(config, file).isEmpty() ||
                           FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.constData()));
        if (!known) {
            qWarning("fontconfig refused the font %s", file.constData());
            continue;
        }
        registered.push_back(file.toStdString());
    }
    for (const QByteArray& file : files) offerToQt(config, file);
    return registered;
}

}  // namespace

void repairResourceFontPaths() {
    const std::vector<std::string>& extracted = registerBundledFonts();
    if (extracted.empty()) return;
    FcFontSet* set = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
    if (!set) return;
    const QString dir = QString::fromStdString(bundledFontCacheDir());
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* pattern = set->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file || file[0] != ':')
            continue;
        const QString name = QFileInfo(QString::fromUtf8(reinterpret_cast<const char*>(file))).fileName();
        const QString target = dir + QLatin1Char('/') + name;
        if (!QFileInfo::exists(target)) continue;
        const QByteArray local = QFile::encodeName(target);
        FcPatternDel(pattern, FC_FILE);
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(local.constData()));
    }
}

std::string bundledFontCacheDir() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache");
    return (base + QStringLiteral("/zelkora/fonts")).toStdString();
}

const std::vector<std::string>& registerBundledFonts() {
    static std::once_flag once;
    static std::vector<std::string> registered;
    std::call_once(once, [] { registered = registerAll(); });
    return registered;
}

}  // namespace zelkora
