#include "explorer/bus/BusProperties.h"

#include <QMetaProperty>

#include <utility>

CBusProperties::CBusProperties(QObject* parent, QString interface, QDBusConnection connection)
    : QDBusAbstractAdaptor(parent), m_interface(std::move(interface)), m_connection(std::move(connection))
{
}

void CBusProperties::Fail(const QDBusMessage& message, QDBusError::ErrorType type, const QString& text) const
{
    message.setDelayedReply(true);
    m_connection.send(message.createErrorReply(type, text));
}

bool CBusProperties::CheckInterface(const QString& interface, const QDBusMessage& message) const
{
    // An empty interface name means "whichever has the property": there is one.
    if (interface.isEmpty() || interface == m_interface) return true;
    Fail(message, QDBusError::UnknownInterface, QStringLiteral("no interface %1 here").arg(interface.left(256)));
    return false;
}

int CBusProperties::PropertyIndex(const QString& name) const
{
    const QMetaObject* meta = parent()->metaObject();
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    // Only the object's own properties, not those every QObject has.
    return index >= QObject::staticMetaObject.propertyCount() ? index : -1;
}

QDBusVariant CBusProperties::Get(const QString& interface, const QString& name, const QDBusMessage& message)
{
    if (!CheckInterface(interface, message)) return {};
    const int index = PropertyIndex(name);
    if (index < 0) {
        Fail(message, QDBusError::UnknownProperty, QStringLiteral("no property %1").arg(name.left(256)));
        return {};
    }
    return QDBusVariant(parent()->metaObject()->property(index).read(parent()));
}

QVariantMap CBusProperties::GetAll(const QString& interface, const QDBusMessage& message)
{
    QVariantMap all;
    if (!CheckInterface(interface, message)) return all;
    const QMetaObject* meta = parent()->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isReadable()) all.insert(QString::fromLatin1(property.name()), property.read(parent()));
    }
    return all;
}

void CBusProperties::Set(const QString& interface, const QString& name, const QDBusVariant& value,
                         const QDBusMessage& message)
{
    if (!CheckInterface(interface, message)) return;
    const int index = PropertyIndex(name);
    if (index < 0) {
        Fail(message, QDBusError::UnknownProperty, QStringLiteral("no property %1").arg(name.left(256)));
        return;
    }
    QMetaProperty property = parent()->metaObject()->property(index);
    if (!property.isWritable()) {
        Fail(message, QDBusError::PropertyReadOnly, QStringLiteral("%1 is read-only").arg(name));
        return;
    }
    // The value's own D-Bus type must be the property's: no conversions
    // ("12" is no width).
    const QVariant v = value.variant();
    if (v.metaType() != property.metaType()) {
        Fail(message, QDBusError::InvalidSignature,
             QStringLiteral("%1 takes a %2").arg(name, QString::fromLatin1(property.metaType().name())));
        return;
    }
    // A setter that refuses the value answers the caller with an error itself
    // (the call is then delayed and QtDBus sends nothing more).
    property.write(parent(), v);
}
