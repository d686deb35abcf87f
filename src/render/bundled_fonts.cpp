#include "render/bundled_fonts.hpp"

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

// The family name fontconfig reads from a font file.
QString familyOf(const QByteArray& file) {
    int count = 0;
    FcPattern* pattern =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.constData()), 0, nullptr, &count);
    if (!pattern) return {};
    FcChar8* family = nullptr;
    QString name;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family)
        name = QString::fromUtf8(reinterpret_cast<const char*>(family));
    FcPatternDestroy(pattern);
    return name;
}

// Qt widgets fall back only to families in Qt's own database: a family the program has not given
// Qt yet (the Chinese font) is added from the extracted file, so Chinese texts never show boxes.
void offerToQt(const QByteArray& file) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    const QString family = familyOf(file);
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
    FcConfig* config = FcConfigGetCurrent();
    for (const QString& name : names) {
        QFile in(resources.filePath(name));
        if (!in.open(QIODevice::ReadOnly)) continue;
        const QString target = dir + QLatin1Char('/') + name;
        if (!writeIfChanged(target, in)) {
            qWarning("Failed to extract the font %s", qPrintable(name));
            continue;
        }
        const QByteArray local = QFile::encodeName(target);
        if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(local.constData()))) {
            registered.push_back(local.toStdString());
            offerToQt(local);
        } else
            qWarning("fontconfig refused the font %s", qPrintable(target));
    }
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
