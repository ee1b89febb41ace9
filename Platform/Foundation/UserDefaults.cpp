#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/BuildConfiguration.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThread>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcUserDefaults, "tev.defaults")

namespace tev {

namespace {

constexpr char formatName[] = "tev.defaults";
constexpr int formatVersion = 1;
// Integers beyond this lose precision as JSON numbers, so they are stored as text.
constexpr qint64 exactDoubleLimit = qint64(1) << 53;

// Never destroyed: the test exit handler consults it after static destructors ran.
QMutex& registryMutex()
{
    static auto* mutex = new QMutex;
    return *mutex;
}

// Held from reading a file for the merge to committing its replacement. A suite whose last
// handle is being released can still be writing while a new one for the same file starts;
// without it one could replace the file between the other's merge and commit.
QMutex& fileWriteMutex()
{
    static auto* mutex = new QMutex;
    return *mutex;
}

QHash<QString, std::weak_ptr<UserDefaults>>& registry()
{
    static auto* instances = new QHash<QString, std::weak_ptr<UserDefaults>>;
    return *instances;
}

QString canonicalPath(const QString& filePath)
{
    return QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
}

// Brings an accepted value into the one form the cache holds; nullopt when refused.
std::optional<QVariant> normalized(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const auto v = value.toULongLong();
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(qint64(v));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return value;
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QDateTime: {
        const auto dt = value.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        return QVariant::fromValue(Date::fromQDateTime(dt));
    }
    case QMetaType::QStringList: {
        QVariantList list;
        for (const auto& s : value.toStringList())
            list.append(s);
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const auto& element : value.toList()) {
            auto n = normalized(element);
            if (!n)
                return std::nullopt;
            list.append(*n);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const auto source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            auto n = normalized(it.value());
            if (!n)
                return std::nullopt;
            map.insert(it.key(), *n);
        }
        return QVariant(map);
    }
    default:
        if (value.metaType() == QMetaType::fromType<Date>())
            return value;
        return std::nullopt;
    }
}

QJsonValue encodeDouble(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return d;
}

std::optional<double> decodeDouble(const QJsonValue& json)
{
    if (json.isDouble())
        return json.toDouble();
    const auto s = json.toString();
    if (s == u"nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (s == u"inf")
        return std::numeric_limits<double>::infinity();
    if (s == u"-inf")
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

std::optional<double> numberFromString(const QString& s)
{
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace

QJsonValue encodeDefaultsValue(const QVariant& value, bool* ok)
{
    if (ok)
        *ok = true;
    auto fail = [&]() -> QJsonValue {
        if (ok)
            *ok = false;
        return {};
    };
    auto n = normalized(value);
    if (!n)
        return fail();
    const QVariant& v = *n;
    QJsonObject tagged;
    switch (v.typeId()) {
    case QMetaType::Bool:
        tagged.insert(u"bool", v.toBool());
        break;
    case QMetaType::LongLong: {
        const qint64 i = v.toLongLong();
        if (i > -exactDoubleLimit && i < exactDoubleLimit)
            tagged.insert(u"int", double(i));
        else
            tagged.insert(u"int", QString::number(i));
        break;
    }
    case QMetaType::Double:
        tagged.insert(u"double", encodeDouble(v.toDouble()));
        break;
    case QMetaType::QString:
        tagged.insert(u"string", v.toString());
        break;
    case QMetaType::QByteArray:
        tagged.insert(u"data", QString::fromLatin1(v.toByteArray().toBase64()));
        break;
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const auto& element : v.toList()) {
            bool elementOk = true;
            array.append(encodeDefaultsValue(element, &elementOk));
            if (!elementOk)
                return fail();
        }
        tagged.insert(u"array", array);
        break;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const auto map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            bool elementOk = true;
            object.insert(it.key(), encodeDefaultsValue(it.value(), &elementOk));
            if (!elementOk)
                return fail();
        }
        tagged.insert(u"dict", object);
        break;
    }
    default:
        if (v.metaType() == QMetaType::fromType<Date>()) {
            tagged.insert(u"date", encodeDouble(v.value<Date>().secondsSince2001()));
            break;
        }
        return fail();
    }
    return tagged;
}

std::optional<QVariant> decodeDefaultsValue(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const auto tagged = json.toObject();
    if (tagged.size() != 1)
        return std::nullopt;
    const QString tag = tagged.begin().key();
    const QJsonValue payload = tagged.begin().value();
    if (tag == u"bool") {
        if (!payload.isBool())
            return std::nullopt;
        return QVariant(payload.toBool());
    }
    if (tag == u"int") {
        if (payload.isDouble()) {
            const double d = payload.toDouble();
            if (d != std::trunc(d) || std::fabs(d) >= double(exactDoubleLimit))
                return std::nullopt;
            return QVariant(qint64(d));
        }
        bool ok = false;
        const qint64 i = payload.toString().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(i);
    }
    if (tag == u"double") {
        auto d = decodeDouble(payload);
        if (!d)
            return std::nullopt;
        return QVariant(*d);
    }
    if (tag == u"string") {
        if (!payload.isString())
            return std::nullopt;
        return QVariant(payload.toString());
    }
    if (tag == u"data") {
        if (!payload.isString())
            return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(payload.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return QVariant(*decoded);
    }
    if (tag == u"date") {
        auto d = decodeDouble(payload);
        if (!d)
            return std::nullopt;
        return QVariant::fromValue(Date::fromSecondsSince2001(*d));
    }
    if (tag == u"array") {
        if (!payload.isArray())
            return std::nullopt;
        QVariantList list;
        for (const auto& element : payload.toArray()) {
            auto v = decodeDefaultsValue(element);
            if (!v)
                return std::nullopt;
            list.append(*v);
        }
        return QVariant(list);
    }
    if (tag == u"dict") {
        if (!payload.isObject())
            return std::nullopt;
        QVariantMap map;
        const auto object = payload.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            auto v = decodeDefaultsValue(it.value());
            if (!v)
                return std::nullopt;
            map.insert(it.key(), *v);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

// ---- Suites -------------------------------------------------------------------

QString UserDefaults::filePathForSuiteName(const QString& name)
{
    if (name.isEmpty() || name == bundleIdentifier() || name == u"NSGlobalDomain")
        return {};
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name) + QStringLiteral(".json");
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")) || name.startsWith(u'.'))
        return {};
    return QDir(AppPaths::preferencesFolder()).filePath(name + QStringLiteral(".json"));
}

std::shared_ptr<UserDefaults> UserDefaults::atPath(const QString& filePath, bool watchForeignWrites)
{
    if (filePath.isEmpty())
        return nullptr;
    const QString path = canonicalPath(filePath);
    QMutexLocker locker(&registryMutex());
    if (auto existing = registry().value(path).lock())
        return existing;
    // The last handle may be dropped on any thread, while the suite's own (main) thread may be
    // running a queued write or a watcher signal on it: write what is pending at once, then
    // destroy it on its own thread.
    auto release = [](UserDefaults* defaults) {
        if (!QCoreApplication::instance() || defaults->thread() == QThread::currentThread()) {
            delete defaults;
            return;
        }
        defaults->flush();
        QMetaObject::invokeMethod(defaults, [defaults] { delete defaults; }, Qt::QueuedConnection);
    };
    std::shared_ptr<UserDefaults> created(new UserDefaults(path, watchForeignWrites), release);
    registry().insert(path, created);
    return created;
}

UserDefaults& UserDefaults::standard()
{
    static const std::shared_ptr<UserDefaults> instance = [] {
        const QString path = QDir(AppPaths::preferencesFolder()).filePath(bundleIdentifier() + QStringLiteral(".json"));
        return atPath(path);
    }();
    return *instance;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const QString& name)
{
    const QString path = filePathForSuiteName(name);
    if (path.isEmpty())
        return nullptr;
    return atPath(path);
}

std::shared_ptr<UserDefaults> UserDefaults::appGroup()
{
    const auto identifier = BuildConfiguration::readAppGroupIdentifier(BuildConfiguration::infoDictionary());
    if (!identifier)
        return nullptr;
    const QString container = AppPaths::appGroupContainer();
    if (container.isEmpty())
        return nullptr;
    return atPath(QDir(container).filePath(*identifier + QStringLiteral(".json")), true);
}

struct UserDefaults::FileState {
    bool exists = false;
    bool corrupt = false;
    QByteArray bytes;
    QVariantMap values;
    QJsonObject opaque;
};

UserDefaults::UserDefaults(QString filePath, bool watchForeignWrites)
    : m_filePath(std::move(filePath))
{
    QStringList ignored;
    applyFileLocked(readFile(), &ignored);
    if (watchForeignWrites) {
        m_watcher = new QFileSystemWatcher(this);
        const QFileInfo info(m_filePath);
        QDir().mkpath(info.absolutePath());
        m_watcher->addPath(info.absolutePath());
        if (info.exists())
            m_watcher->addPath(m_filePath);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &UserDefaults::onFileChanged);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &UserDefaults::onFileChanged);
    }
    // Owned by the main thread (watcher included) so that watching and the deferred writes
    // keep working whoever asked first.
    if (auto* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

UserDefaults::~UserDefaults()
{
    flush();
    QMutexLocker locker(&registryMutex());
    auto it = registry().find(m_filePath);
    if (it != registry().end() && it->expired())
        registry().erase(it);
}

QString UserDefaults::filePath() const
{
    return m_filePath;
}

bool UserDefaults::fileWasUnreadable() const
{
    QMutexLocker locker(&m_mutex);
    return m_fileWasUnreadable;
}

// ---- Reading and writing the file ---------------------------------------------

UserDefaults::FileState UserDefaults::readFile() const
{
    FileState state;
    QFile file(m_filePath);
    if (!file.exists())
        return state;
    state.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUserDefaults) << "Cannot read defaults file" << m_filePath << file.errorString();
        state.corrupt = true;
        return state;
    }
    state.bytes = file.readAll();
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(state.bytes, &error);
    const auto root = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject() || !root.value(u"values").isObject()) {
        qCWarning(lcUserDefaults) << "Defaults file is corrupt; reading it as empty" << m_filePath;
        state.corrupt = true;
        return state;
    }
    const auto stored = root.value(u"values").toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (auto v = decodeDefaultsValue(it.value()))
            state.values.insert(it.key(), *v);
        else
            state.opaque.insert(it.key(), it.value());
    }
    if (!state.opaque.isEmpty())
        qCWarning(lcUserDefaults) << "Keeping" << state.opaque.size() << "undecodable entries of" << m_filePath;
    return state;
}

// Takes the file's contents as the new cache, except for keys changed here and not yet
// written: those keep our value (or our removal).
void UserDefaults::applyFileLocked(const FileState& file, QStringList* changed)
{
    if (file.corrupt) {
        // Read as empty on first load; later, keep what we have rather than forgetting it.
        // Either way the bad file is copied aside before our next write replaces it.
        m_fileCorrupt = true;
        m_fileWasUnreadable = true;
        m_knownBytes = file.bytes;
        return;
    }
    QVariantMap values = file.values;
    QJsonObject opaque = file.opaque;
    for (const auto& key : std::as_const(m_pending)) {
        opaque.remove(key);
        if (m_values.contains(key))
            values.insert(key, m_values.value(key));
        else
            values.remove(key);
    }
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        auto found = values.constFind(it.key());
        if (found == values.constEnd() || *found != it.value() || found->metaType() != it->metaType())
            changed->append(it.key());
    }
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!m_values.contains(it.key()))
            changed->append(it.key());
    m_values = std::move(values);
    m_opaque = std::move(opaque);
    m_fileCorrupt = false;
    m_knownBytes = file.exists ? file.bytes : QByteArray();
}

Result<void> UserDefaults::writeLocked(QStringList* changed)
{
    QMutexLocker writeLock(&fileWriteMutex());
    // Another process may have written since we last looked: merge before replacing.
    const FileState current = readFile();
    if (current.corrupt || current.exists != !m_knownBytes.isNull() || current.bytes != m_knownBytes)
        applyFileLocked(current, changed);

    QJsonObject stored = m_opaque;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        bool ok = true;
        const auto json = encodeDefaultsValue(it.value(), &ok);
        if (ok)
            stored.insert(it.key(), json);
    }
    QJsonObject root;
    root.insert(u"format", QString::fromLatin1(formatName));
    root.insert(u"version", formatVersion);
    root.insert(u"values", stored);
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);

    auto failed = [this](const QString& message) -> Result<void> {
        m_writeFailed = true;
        qCWarning(lcUserDefaults).noquote() << message;
        return Error{QStringLiteral("defaults_write_failed"), message};
    };
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return failed(QStringLiteral("Cannot create the folder of %1").arg(m_filePath));
    if (m_fileCorrupt && QFile::exists(m_filePath)) {
        const QString keep = m_filePath + QStringLiteral(".corrupt");
        QFile unreadable(m_filePath);
        if (!unreadable.open(QIODevice::ReadOnly))
            return failed(QStringLiteral("Cannot keep a copy of the unreadable file %1; not replacing it").arg(m_filePath));
        const QByteArray kept = unreadable.readAll();
        if (unreadable.error() != QFileDevice::NoError || !writeFileAtomically(keep, kept))
            return failed(QStringLiteral("Cannot keep a copy of the unreadable file %1; not replacing it").arg(m_filePath));
    }
    AtomicWriteOptions writeOptions;
    writeOptions.newFileMode = 0600;
    if (const auto written = writeFileAtomically(m_filePath, bytes, writeOptions); !written)
        return failed(QStringLiteral("Cannot write defaults file %1: %2").arg(m_filePath, written.error().message));

    m_knownBytes = bytes;
    m_pending.clear();
    m_fileCorrupt = false;
    m_writeFailed = false;
    if (m_watcher) {
        // The watcher belongs to the suite's thread; re-arm it there after the rename.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_watcher->files().contains(m_filePath))
                    m_watcher->addPath(m_filePath);
            },
            Qt::QueuedConnection);
    }
    return {};
}

// Records a local change and makes sure a write follows on the suite's event loop.
void UserDefaults::changedLocked(const QString& key)
{
    m_pending.insert(key);
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    if (!QCoreApplication::instance()) {
        QStringList ignored;
        m_flushScheduled = false;
        (void)writeLocked(&ignored);
        return;
    }
    QMetaObject::invokeMethod(this, &UserDefaults::flush, Qt::QueuedConnection);
}

void UserDefaults::flush()
{
    QStringList changed;
    {
        QMutexLocker locker(&m_mutex);
        m_flushScheduled = false;
        if (m_pending.isEmpty() && !m_writeFailed)
            return;
        (void)writeLocked(&changed);
    }
    for (const auto& key : changed)
        emit valueChanged(key);
}

void UserDefaults::reload()
{
    const FileState file = readFile();
    QStringList changed;
    {
        QMutexLocker locker(&m_mutex);
        applyFileLocked(file, &changed);
    }
    for (const auto& key : changed)
        emit valueChanged(key);
}

void UserDefaults::onFileChanged()
{
    if (m_watcher && QFile::exists(m_filePath) && !m_watcher->files().contains(m_filePath))
        m_watcher->addPath(m_filePath);
    reload();
}

// ---- Values -------------------------------------------------------------------

QVariant UserDefaults::object(const QString& key) const
{
    QMutexLocker locker(&m_mutex);
    auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        return *it;
    return m_registered.value(key);
}

void UserDefaults::set(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    auto n = normalized(value);
    if (!n) {
        qCWarning(lcUserDefaults) << "Refusing a value of unsupported type" << value.metaType().name() << "for" << key;
        return;
    }
    {
        QMutexLocker locker(&m_mutex);
        auto it = m_values.constFind(key);
        if (it != m_values.constEnd() && *it == *n && it->metaType() == n->metaType())
            return;
        m_values.insert(key, *n);
        m_opaque.remove(key);
        changedLocked(key);
    }
    emit valueChanged(key);
}

void UserDefaults::removeObject(const QString& key)
{
    {
        QMutexLocker locker(&m_mutex);
        const bool had = m_values.remove(key) > 0;
        const bool hadOpaque = m_opaque.contains(key);
        m_opaque.remove(key);
        if (!had && !hadOpaque)
            return;
        changedLocked(key);
        if (!had)
            return;
    }
    emit valueChanged(key);
}

bool UserDefaults::boolValue(const QString& key) const
{
    const QVariant v = object(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::LongLong:
        return v.toLongLong() != 0;
    case QMetaType::Double:
        return v.toDouble() != 0;
    case QMetaType::QString: {
        const QString s = v.toString().trimmed().toLower();
        if (s == u"true" || s == u"yes")
            return true;
        if (auto d = numberFromString(s))
            return *d != 0;
        return false;
    }
    default:
        return false;
    }
}

qint64 UserDefaults::integer(const QString& key) const
{
    const QVariant v = object(key);
    auto fromDouble = [](double d) -> qint64 {
        if (std::isnan(d))
            return 0;
        if (d >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    };
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return fromDouble(v.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return i;
        if (auto d = numberFromString(v.toString()))
            return fromDouble(*d);
        return 0;
    }
    default:
        return 0;
    }
}

double UserDefaults::doubleValue(const QString& key) const
{
    const QVariant v = object(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return double(v.toLongLong());
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return numberFromString(v.toString()).value_or(0);
    default:
        return 0;
    }
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QVariant v = object(key);
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

std::optional<Date> UserDefaults::date(const QString& key) const
{
    const QVariant v = object(key);
    if (v.metaType() != QMetaType::fromType<Date>())
        return std::nullopt;
    return v.value<Date>();
}

std::optional<QVariantList> UserDefaults::array(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return v.toList();
}

std::optional<QStringList> UserDefaults::stringArray(const QString& key) const
{
    auto list = array(key);
    if (!list)
        return std::nullopt;
    QStringList strings;
    for (const auto& element : *list) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    QMutexLocker locker(&m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (auto n = normalized(it.value()))
            m_registered.insert(it.key(), *n);
        else
            qCWarning(lcUserDefaults) << "Refusing a registered default of unsupported type for" << it.key();
    }
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker locker(&m_mutex);
    QVariantMap merged = m_registered;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

QStringList UserDefaults::keys() const
{
    QMutexLocker locker(&m_mutex);
    return m_values.keys();
}

QStringList UserDefaults::keys(const QString& prefix) const
{
    QStringList matching;
    for (const auto& key : keys())
        if (key.startsWith(prefix))
            matching.append(key);
    return matching;
}

void UserDefaults::clearAndSignal()
{
    QStringList removed;
    {
        QMutexLocker locker(&m_mutex);
        removed = m_values.keys();
        m_values.clear();
        m_opaque = QJsonObject();
        m_pending.clear();
        m_knownBytes = QByteArray();
        m_fileCorrupt = false;
        m_writeFailed = false;
        QFile::remove(m_filePath);
    }
    for (const auto& key : removed)
        emit valueChanged(key);
}

void UserDefaults::removeDomain(const QString& suiteName)
{
    const QString path = filePathForSuiteName(suiteName);
    if (path.isEmpty())
        return;
    std::shared_ptr<UserDefaults> live;
    {
        QMutexLocker locker(&registryMutex());
        live = registry().value(canonicalPath(path)).lock();
    }
    if (live)
        live->clearAndSignal();
    else
        QFile::remove(path);
}

void UserDefaults::removePersistentDomain(const QString& suiteName)
{
    removeDomain(suiteName);
}

Result<void> UserDefaults::synchronize()
{
    QStringList changed;
    Result<void> result;
    {
        QMutexLocker locker(&m_mutex);
        if (m_pending.isEmpty() && !m_writeFailed) {
            locker.unlock();
            reload();
            return {};
        }
        result = writeLocked(&changed);
    }
    for (const auto& key : changed)
        emit valueChanged(key);
    return result;
}

} // namespace tev
