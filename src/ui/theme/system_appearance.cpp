#include "ui/theme/system_appearance.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>

namespace zelkora {

namespace {

constexpr const char* PORTAL_SERVICE = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* SETTINGS_INTERFACE = "org.freedesktop.portal.Settings";
constexpr const char* APPEARANCE_NAMESPACE = "org.freedesktop.appearance";
constexpr const char* COLOR_SCHEME_KEY = "color-scheme";
// A running portal answers within milliseconds; do not hold up the first frame for a stuck one.
constexpr int READ_TIMEOUT_MS = 250;

// Read() wraps the value in one variant more than ReadOne() does: unwrap whatever nesting there is.
std::optional<unsigned> unwrapScheme(QVariant v) {
    for (int depth = 0;
         depth < 4 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const unsigned value = v.toUInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

bool colorSchemePrefersDark(unsigned value) { return value == 1; }

bool sessionBusMayExist() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

void SystemAppearance::setPrefersDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    emit changed();
}

void SystemAppearance::follow() {
    if (!readsPortal_ || following_) return;
    following_ = true;
    connectToPortal();
}

void SystemAppearance::connectToPortal() {
    if (!sessionBusMayExist()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(PORTAL_SERVICE, PORTAL_PATH, SETTINGS_INTERFACE, "Read");
    call << QString::fromLatin1(APPEARANCE_NAMESPACE) << QString::fromLatin1(COLOR_SCHEME_KEY);
    const QDBusMessage reply = bus.call(call, QDBus::Block, READ_TIMEOUT_MS);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        if (auto scheme = unwrapScheme(reply.arguments().first()))
            setPrefersDark(colorSchemePrefersDark(*scheme));
    }
    bus.connect(PORTAL_SERVICE, PORTAL_PATH, SETTINGS_INTERFACE, "SettingChanged", this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
}

void SystemAppearance::onPortalSettingChanged(const QString& nameSpace, const QString& key,
                                              const QDBusVariant& value) {
    if (nameSpace != QLatin1String(APPEARANCE_NAMESPACE) || key != QLatin1String(COLOR_SCHEME_KEY)) return;
    if (auto scheme = unwrapScheme(value.variant())) setPrefersDark(colorSchemePrefersDark(*scheme));
}

}  // namespace zelkora
