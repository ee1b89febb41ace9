#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include "TevMac/Theme/ThemeEnvironment.h"

#include <QObject>
#include <QVariant>
#include <algorithm>

namespace tev {

QVariant nearestEnvironmentValue(const QObject* object, const char* name)
{
    // Looked up on every tile and style read, up long parent chains: the list of names set
    // on an object is checked first, since QObject::property() searches every declared
    // property by name before it looks at the ones set at run time.
    for (const QObject* o = object; o; o = o->parent()) {
        const QList<QByteArray> names = o->dynamicPropertyNames();
        if (std::find(names.cbegin(), names.cend(), name) == names.cend())
            continue;
        const QVariant value = o->property(name);
        if (value.isValid())
            return value;
    }
    return {};
}

void AppThemeKey::set(QObject* object, const AppTheme& theme)
{
    object->setProperty(propertyName, QVariant::fromValue(theme));
}

void AppThemeKey::clear(QObject* object)
{
    object->setProperty(propertyName, QVariant());
}

AppTheme AppThemeKey::read(const QObject* object)
{
    const QVariant value = nearestEnvironmentValue(object, propertyName);
    return value.canConvert<AppTheme>() ? value.value<AppTheme>() : defaultValue();
}

void TevOnInkKey::set(QObject* object, bool onInk)
{
    object->setProperty(propertyName, onInk);
}

void TevOnInkKey::clear(QObject* object)
{
    object->setProperty(propertyName, QVariant());
}

bool TevOnInkKey::read(const QObject* object)
{
    const QVariant value = nearestEnvironmentValue(object, propertyName);
    return value.isValid() ? value.toBool() : defaultValue();
}

void ColorSchemeKey::set(QObject* object, ColorScheme scheme)
{
    object->setProperty(propertyName, scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

void ColorSchemeKey::clear(QObject* object)
{
    object->setProperty(propertyName, QVariant());
}

std::optional<ColorScheme> ColorSchemeKey::read(const QObject* object)
{
    const QVariant value = nearestEnvironmentValue(object, propertyName);
    if (!value.isValid())
        return std::nullopt;
    return value.toString() == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light;
}

ThemeEnvironmentValues ThemeEnvironmentValues::of(const QObject* object)
{
    const ThemeEnvironment& shared = ThemeEnvironment::shared();
    ThemeEnvironmentValues values;
    values.appTheme = AppThemeKey::read(object);
    values.tevOnInk = TevOnInkKey::read(object);
    values.colorScheme = ColorSchemeKey::read(object).value_or(shared.systemColorScheme());
    values.increasedContrast = shared.increasedContrast();
    return values;
}

} // namespace tev
