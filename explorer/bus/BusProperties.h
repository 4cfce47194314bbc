// The explorer object's org.freedesktop.DBus.Properties, answered by the
// program itself. QtDBus answers a property write with success whatever the
// setter did; here a write the explorer refuses (a window edge out of range,
// a file that cannot be opened, an owner name too long) reaches the caller as
// the error the setter sends, and a value of the wrong type, an unknown or a
// read-only property get the standard errors.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

class CBusProperties : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    // QtDBus describes the standard interface itself: nothing to add.
    Q_CLASSINFO("D-Bus Introspection", "")

public:
    // parent is the object whose own properties are served; it must be a
    // QDBusContext, so that its setters can answer with an error.
    CBusProperties(QObject* parent, QString interface, QDBusConnection connection);

public Q_SLOTS:
    QDBusVariant Get(const QString& interface, const QString& name, const QDBusMessage& message);
    QVariantMap GetAll(const QString& interface, const QDBusMessage& message);
    void Set(const QString& interface, const QString& name, const QDBusVariant& value, const QDBusMessage& message);

private:
    bool CheckInterface(const QString& interface, const QDBusMessage& message) const;
    // The index of the parent's own property name, or -1.
    int PropertyIndex(const QString& name) const;
    void Fail(const QDBusMessage& message, QDBusError::ErrorType type, const QString& text) const;

    QString m_interface;
    QDBusConnection m_connection;
};
