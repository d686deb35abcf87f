// The operating system's light/dark preference. On a Linux desktop it is read from the desktop
// portal's org.freedesktop.appearance color-scheme setting over the session bus, and followed as it
// changes; without a session bus (none is looked for where none can be) or a portal the
// preference is light. The bus is opened only when the preference is first needed, so that a
// chosen light or dark theme costs no bus connection.
#pragma once

#include <QDBusVariant>
#include <QObject>

namespace zelkora {

class SystemAppearance : public QObject {
    Q_OBJECT
public:
    // Without readsPortal (tests, the screenshot tool) the preference is only what is set.
    explicit SystemAppearance(bool readsPortal = false, QObject* parent = nullptr)
        : QObject(parent), readsPortal_(readsPortal) {}

    bool prefersDark() const { return dark_; }
    // Records a new preference and tells the listeners when it differs.
    void setPrefersDark(bool dark);

    // From the first call on, the preference follows the portal: it is read once (waiting at most a
    // short moment) and its change signal is followed. Later calls do nothing.
    void follow();

signals:
    void changed();

private slots:
    void onPortalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void connectToPortal();

    bool readsPortal_ = false;
    bool following_ = false;
    bool dark_ = false;
};

// The portal's color-scheme value: 1 means "prefer dark"; 0 (no preference) and 2 (prefer light) are light.
bool colorSchemePrefersDark(unsigned value);

// Whether a session bus can be there to ask: its address is given, the usual socket of the user's
// runtime folder is there, or a display could hand one out. Without any of these there is no
// portal, and opening a connection would only start the bus machinery's thread for nothing.
bool sessionBusMayExist();

}  // namespace zelkora
