// glib's headers use "signals" as an identifier, which Qt defines as a macro: include them first.
// GLib names a struct member "signals", which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "Platform/Security/SecretServiceKeychainStore.h"

#include <memory>
#include <utility>

namespace tev {

namespace {

const SecretSchema* schema()
{
    static const SecretSchema s = {
        "com.brindlewharf.tev.GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "accessible", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

// The holders own what they point at: none may be copied, or the copy would free it again.
struct GErrorHolder {
    GError* error = nullptr;
    GErrorHolder() = default;
    GErrorHolder(const GErrorHolder&) = delete;
    GErrorHolder& operator=(const GErrorHolder&) = delete;
    ~GErrorHolder() { g_clear_error(&error); }
    GError** out() { return &error; }
};

struct HashTable {
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    HashTable() = default;
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    ~HashTable() { g_hash_table_unref(table); }
    void insert(const char* name, const QString& value)
    {
        g_hash_table_insert(table, g_strdup(name), g_strdup(value.toUtf8().constData()));
    }
};

struct ItemList {
    GList* list = nullptr;
    ItemList() = default;
    ItemList(ItemList&& other) noexcept : list(std::exchange(other.list, nullptr)) {}
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList() { g_list_free_full(list, g_object_unref); }
};

KeychainStatus statusFor(const GError* error)
{
    if (!error)
        return KeychainStatusCode::ioFailure;
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return KeychainStatusCode::interactionNotAllowed;
    if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED)
        return KeychainStatusCode::interactionNotAllowed;
    if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR)
        return KeychainStatusCode::notAvailable;
    return KeychainStatusCode::ioFailure;
}

// The service proxy; libsecret keeps one per process once it has connected.
struct Service {
    SecretService* service = nullptr;
    KeychainStatus status = KeychainStatusCode::success;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    Service()
    {
        GErrorHolder error;
        service = secret_service_get_sync(SecretServiceFlags(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS),
                                          nullptr, error.out());
        if (!service)
            status = error.error ? statusFor(error.error) : KeychainStatusCode::notAvailable;
    }
    ~Service()
    {
        if (service)
            g_object_unref(service);
    }
    explicit operator bool() const { return service != nullptr; }
};

void insertKey(HashTable& attributes, const KeychainItemKey& key)
{
    attributes.insert("service", key.service);
    attributes.insert("account", key.account);
}

// Searches this program's items. On failure the status is in `status` and the list empty.
ItemList search(Service& service, HashTable& attributes, SecretSearchFlags flags, KeychainStatus& status)
{
    ItemList items;
    GErrorHolder error;
    items.list = secret_service_search_sync(service.service, schema(), attributes.table,
                                            SecretSearchFlags(flags | SECRET_SEARCH_ALL), nullptr, error.out());
    status = error.error ? statusFor(error.error) : KeychainStatusCode::success;
    return items;
}

// Searches for the item of `key`.
ItemList searchKey(Service& service, const KeychainItemKey& key, SecretSearchFlags flags, KeychainStatus& status)
{
    HashTable match;
    insertKey(match, key);
    return search(service, match, flags, status);
}

struct SecretValueHolder {
    SecretValue* value = nullptr;
    explicit SecretValueHolder(SecretValue* held) : value(held) {}
    SecretValueHolder(const SecretValueHolder&) = delete;
    SecretValueHolder& operator=(const SecretValueHolder&) = delete;
    ~SecretValueHolder()
    {
        if (value)
            secret_value_unref(value);
    }
};

// The item's data is handed to D-Bus as a non-destroyed copy; libsecret wipes its own copy.
SecretValue* newValue(QByteArrayView data)
{
    return secret_value_new(data.data(), gssize(data.size()), "application/octet-stream");
}

} // namespace

KeychainStatus SecretServiceKeychainStore::add(const KeychainItemKey& key, QByteArrayView data, KeychainAccessibility accessibility)
{
    Service service;
    if (!service)
        return service.status;
    KeychainStatus status = KeychainStatusCode::success;
    ItemList existing = searchKey(service, key, SECRET_SEARCH_NONE, status);
    if (status != KeychainStatusCode::success)
        return status;
    if (existing.list)
        return KeychainStatusCode::duplicateItem;

    HashTable attributes;
    insertKey(attributes, key);
    attributes.insert("accessible", keychainAccessibilityName(accessibility));
    SecretValueHolder value { newValue(data) };
    const QByteArray label = QStringLiteral("%1 (%2)").arg(key.account, key.service).toUtf8();
    GErrorHolder error;
    if (!secret_service_store_sync(service.service, schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                   label.constData(), value.value, nullptr, error.out()))
        return statusFor(error.error);
    return KeychainStatusCode::success;
}

KeychainStatus SecretServiceKeychainStore::update(const KeychainItemKey& key, QByteArrayView data)
{
    Service service;
    if (!service)
        return service.status;
    KeychainStatus status = KeychainStatusCode::success;
    ItemList items = searchKey(service, key, SECRET_SEARCH_UNLOCK, status);
    if (status != KeychainStatusCode::success)
        return status;
    if (!items.list)
        return KeychainStatusCode::itemNotFound;
    SecretValueHolder value { newValue(data) };
    for (GList* node = items.list; node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item))
            return KeychainStatusCode::interactionNotAllowed;
        GErrorHolder error;
        if (!secret_item_set_secret_sync(item, value.value, nullptr, error.out()))
            return statusFor(error.error);
    }
    return KeychainStatusCode::success;
}

KeychainReply<SecureBytes> SecretServiceKeychainStore::read(const KeychainItemKey& key)
{
    Service service;
    if (!service)
        return { service.status, {} };
    KeychainStatus status = KeychainStatusCode::success;
    ItemList items = searchKey(service, key, SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), status);
    if (status != KeychainStatusCode::success)
        return { status, {} };
    if (!items.list)
        return { KeychainStatusCode::itemNotFound, {} };
    auto* item = static_cast<SecretItem*>(items.list->data);
    if (secret_item_get_locked(item))
        return { KeychainStatusCode::interactionNotAllowed, {} };
    SecretValueHolder value { secret_item_get_secret(item) };
    if (!value.value) {
        GErrorHolder error;
        if (!secret_item_load_secret_sync(item, nullptr, error.out()))
            return { statusFor(error.error), {} };
        value.value = secret_item_get_secret(item);
        if (!value.value)
            return { KeychainStatusCode::ioFailure, {} };
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.value, &length);
    return { KeychainStatusCode::success, SecureBytes(bytes, length) };
}

KeychainStatus SecretServiceKeychainStore::exists(const KeychainItemKey& key)
{
    Service service;
    if (!service)
        return service.status;
    KeychainStatus status = KeychainStatusCode::success;
    ItemList items = searchKey(service, key, SECRET_SEARCH_NONE, status);
    if (status != KeychainStatusCode::success)
        return status;
    return items.list ? KeychainStatusCode::success : KeychainStatusCode::itemNotFound;
}

KeychainStatus SecretServiceKeychainStore::remove(const KeychainItemKey& key)
{
    Service service;
    if (!service)
        return service.status;
    HashTable match;
    insertKey(match, key);
    GErrorHolder error;
    if (secret_service_clear_sync(service.service, schema(), match.table, nullptr, error.out()))
        return KeychainStatusCode::success;
    return error.error ? statusFor(error.error) : KeychainStatusCode::itemNotFound;
}

KeychainStatus SecretServiceKeychainStore::removeAll(const QString& serviceName)
{
    Service service;
    if (!service)
        return service.status;
    HashTable match;
    match.insert("service", serviceName);
    GErrorHolder error;
    if (secret_service_clear_sync(service.service, schema(), match.table, nullptr, error.out()))
        return KeychainStatusCode::success;
    return error.error ? statusFor(error.error) : KeychainStatusCode::itemNotFound;
}

KeychainReply<QList<KeychainItemKey>> SecretServiceKeychainStore::items(const std::optional<QString>& serviceName)
{
    Service service;
    if (!service)
        return { service.status, {} };
    HashTable match;
    if (serviceName)
        match.insert("service", *serviceName);
    KeychainStatus status = KeychainStatusCode::success;
    ItemList found = search(service, match, SECRET_SEARCH_NONE, status);
    if (status != KeychainStatusCode::success)
        return { status, {} };
    QList<KeychainItemKey> out;
    for (GList* node = found.list; node; node = node->next) {
        GHashTable* attributes = secret_item_get_attributes(static_cast<SecretItem*>(node->data));
        const auto* service = static_cast<const char*>(g_hash_table_lookup(attributes, "service"));
        const auto* account = static_cast<const char*>(g_hash_table_lookup(attributes, "account"));
        if (service && account)
            out.append({ QString::fromUtf8(service), QString::fromUtf8(account) });
        g_hash_table_unref(attributes);
    }
    return { out.isEmpty() ? KeychainStatusCode::itemNotFound : KeychainStatusCode::success, out };
}

bool SecretServiceKeychainStore::isReachable()
{
    // Without a session bus address GDBus would try to autolaunch one; never do that here.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    Service service;
    return bool(service);
}

} // namespace tev
