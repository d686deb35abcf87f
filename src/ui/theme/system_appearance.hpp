// The operating system's light/dark preference. On a Linux desktop it is read from the desktop
// portal's org.freedesktop.appearance color-scheme setting over the session bus, and followed as it
// changes; without a session bus or a portal the preference is light.
#pragma once

#include <QDBusVariant>
#include <QObject>

namespace zelkora {

class SystemAppearance : public QObject {
    Q_OBJECT
public:
    explicit SystemAppearance(QObject* parent = nullptr) : QObject(parent) {}

    bool prefersDark() const { return dark_; }
    // Records a new preference and tells the listeners when it differs.
    void setPrefersDark(bool dark);

    // Reads the portal once (waiting at most a short moment) and follows its change signal.
    void connectToPortal();

signals:
    void changed();

private slots:
    void onPortalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    bool dark_ = false;
};

// The portal's color-scheme value: 1 means "prefer dark"; 0 (no preference) and 2 (prefer light) are light.
bool colorSchemePrefersDark(unsigned value);

}  // namespace zelkora
