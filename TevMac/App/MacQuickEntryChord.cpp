#include "TevMac/App/MacQuickEntryChord.h"

#include "Platform/Desktop/DesktopKeys.h"
#include "Platform/Desktop/InputSourceShortcuts.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/MacNavigationShared.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace tev {

namespace {

MacQuickEntryChord*& sharedQuickEntryChord()
{
    static MacQuickEntryChord* store = nullptr;
    return store;
}

std::optional<std::uint64_t> chordUnsigned(const QJsonValue& value, double max)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d < 0 || d > max || std::floor(d) != d)
        return std::nullopt;
    return std::uint64_t(d);
}

QVariantMap chordHotKeyEntry(const QStringList& accelerators)
{
    for (const QString& text : accelerators) {
        if (const auto a = DesktopKeys::parseAccelerator(text)) {
            const QVariantList parameters { 65535, qlonglong(a->keyCode), qlonglong(a->modifierBits) };
            return { { QStringLiteral("enabled"), true },
                     { QStringLiteral("value"), QVariantMap { { QStringLiteral("parameters"), parameters } } } };
        }
    }
    return {};
}

std::optional<qlonglong> chordInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::abs(d) < 9.0e15)
            return qlonglong(d);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

} // namespace

QVariantMap systemSymbolicHotKeys()
{
    const InputSourceShortcuts shortcuts = InputSourceShortcuts::read();
    QVariantMap table;
    if (const QVariantMap backward = chordHotKeyEntry(shortcuts.backward); !backward.isEmpty())
        table.insert(QStringLiteral("60"), backward);
    if (const QVariantMap forward = chordHotKeyEntry(shortcuts.forward); !forward.isEmpty())
        table.insert(QStringLiteral("61"), forward);
    return table;
}

bool symbolicHotKeyMatches(const QString& id, const QVariantMap& table, std::uint32_t keyCode,
                           std::uint64_t modifierBits)
{
    const QVariant entryValue = table.value(id);
    if (entryValue.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap entry = entryValue.toMap();
    const QVariant enabled = entry.value(QStringLiteral("enabled"));
    const bool isOn = enabled.typeId() == QMetaType::Bool ? enabled.toBool() : chordInteger(enabled) == 1;
    if (!isOn)
        return false;
    const QVariant value = entry.value(QStringLiteral("value"));
    if (value.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant parametersValue = value.toMap().value(QStringLiteral("parameters"));
    if (parametersValue.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList parameters = parametersValue.toList();
    if (parameters.size() <= 2)
        return false;
    QList<qlonglong> numbers;
    for (const QVariant& p : parameters) {
        const auto n = chordInteger(p);
        if (!n)
            return false;
        numbers.append(*n);
    }
    if (numbers[1] < 0 || numbers[1] > 4294967295LL || std::uint32_t(numbers[1]) != keyCode)
        return false;
    return numbers[2] >= 0 && (std::uint64_t(numbers[2]) & MacModifierBits::mask) == modifierBits;
}

MacQuickEntryChord& MacQuickEntryChord::shared() { return macRequireShared(sharedQuickEntryChord(), "MacQuickEntryChord::shared()"); }

MacQuickEntryChord* MacQuickEntryChord::sharedIfAny() { return sharedQuickEntryChord(); }

void MacQuickEntryChord::setShared(MacQuickEntryChord* store) { sharedQuickEntryChord() = store; }

MacChord MacQuickEntryChord::quickEntryDefault()
{
    return MacChord { MacKeyCode::space, MacModifierBits::control | MacModifierBits::option, QStringLiteral(" ") };
}

std::optional<MacChord> MacQuickEntryChord::storedChord(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QByteArray)
        return quickEntryDefault();
    const QByteArray data = stored.toByteArray();
    if (data.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return quickEntryDefault();
    const QJsonObject object = document.object();
    const auto keyCode = chordUnsigned(object.value(QLatin1String("keyCode")), 4294967295.0);
    const auto bits = chordUnsigned(object.value(QLatin1String("modifierBits")), 18446744073709551615.0);
    const QJsonValue characters = object.value(QLatin1String("characters"));
    if (!keyCode || !bits || !characters.isString())
        return quickEntryDefault();
    return MacChord { std::uint32_t(*keyCode), *bits, characters.toString() };
}

QByteArray MacQuickEntryChord::encoded(const MacChord& chord)
{
    const QJsonObject object { { QStringLiteral("keyCode"), double(chord.keyCode) },
                               { QStringLiteral("modifierBits"), double(chord.modifierBits) },
                               { QStringLiteral("characters"), chord.characters } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

MacQuickEntryChord::MacQuickEntryChord(UserDefaults& defaults, std::function<QVariantMap()> systemHotKeys,
                                       QObject* parent, SystemRead firstRead)
    : QObject(parent), m_defaults(defaults), m_systemHotKeys(std::move(systemHotKeys)),
      m_systemReadHeld(firstRead == SystemRead::whenAsked)
{
    const QVariant enabled = m_defaults.object(enabledKey);
    m_isEnabled = enabled.typeId() == QMetaType::Bool ? enabled.toBool() : true;
    if (m_systemReadHeld) {
        m_chord = storedChord(m_defaults.object(chordKey));
        m_defaults.set(chordKey, m_chord ? encoded(*m_chord) : QByteArray());
    } else {
        setChord(storedChord(m_defaults.object(chordKey)));
        refreshTakenBySystem();
    }
    // The person may have changed the desktop's shortcuts while away.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && !m_systemReadHeld)
                refreshTakenBySystem();
        });
}

MacQuickEntryChord::~MacQuickEntryChord()
{
    if (sharedQuickEntryChord() == this)
        sharedQuickEntryChord() = nullptr;
}

void MacQuickEntryChord::setEnabled(bool enabled)
{
    const bool changed = m_isEnabled != enabled;
    m_isEnabled = enabled;
    m_defaults.set(enabledKey, enabled);
    refreshTakenBySystem();
    if (changed)
        emit isEnabledChanged(enabled);
}

void MacQuickEntryChord::setChord(const std::optional<MacChord>& chord)
{
    const bool changed = m_chord != chord;
    m_chord = chord;
    m_defaults.set(chordKey, chord ? encoded(*chord) : QByteArray());
    refreshTakenBySystem();
    if (changed)
        emit chordChanged();
}

void MacQuickEntryChord::setRegistrationFailed(bool failed)
{
    if (m_registrationFailed == failed)
        return;
    m_registrationFailed = failed;
    emit registrationFailedChanged(failed);
}

void MacQuickEntryChord::setRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    emit isRecordingChanged(recording);
}

void MacQuickEntryChord::setTakenBySystem(bool taken)
{
    if (m_isTakenBySystem == taken)
        return;
    m_isTakenBySystem = taken;
    emit isTakenBySystemChanged(taken);
}

std::optional<MacKeyEquivalent> MacQuickEntryChord::keyEquivalent() const
{
    if (!m_isEnabled || !m_chord)
        return std::nullopt;
    return MacKeyEquivalent::fromChord(m_chord->keyCode, m_chord->modifierBits, m_chord->characters);
}

std::optional<MacKeyEquivalent> MacQuickEntryChord::menuKeyEquivalent() const
{
    if (m_registrationFailed || m_isTakenBySystem)
        return std::nullopt;
    return keyEquivalent();
}

void MacQuickEntryChord::refreshTakenBySystem()
{
    m_systemReadHeld = false;
    if (!m_isEnabled || !m_chord || !m_systemHotKeys) {
        setTakenBySystem(false);
        return;
    }
    const QVariantMap table = m_systemHotKeys();
    setTakenBySystem(symbolicHotKeyMatches(QStringLiteral("60"), table, m_chord->keyCode, m_chord->modifierBits)
                     || symbolicHotKeyMatches(QStringLiteral("61"), table, m_chord->keyCode, m_chord->modifierBits));
}

} // namespace tev
