#include "platform/linux/libsecret_secure_store.h"

#include "platform/platform_error.h"

#include <memory>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

const SecretSchema kSchema = {"com.quillbox.app.Secret",
                              SECRET_SCHEMA_NONE,
                              {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

constexpr const char* kContentType = "application/octet-stream";

struct ErrorDeleter
{
    void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectDeleter
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ValueDeleter
{
    // The Secret Service library keeps secret values in memory it wipes when they are released.
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ItemListDeleter
{
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};

using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;
using ServicePtr = std::unique_ptr<SecretService, ObjectDeleter>;
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;
using ItemListPtr = std::unique_ptr<GList, ItemListDeleter>;

// The schema's attributes for one key; the table borrows the UTF-8 texts held here.
class Attributes
{
public:
    Attributes(const QString& service, const QString& key)
        : m_service(service.toUtf8()), m_key(key.toUtf8()), m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(m_table, const_cast<char*>("service"), m_service.data());
        g_hash_table_insert(m_table, const_cast<char*>("key"), m_key.data());
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    GHashTable* table() const { return m_table; }

private:
    QByteArray m_service;
    QByteArray m_key;
    GHashTable* m_table;
};

// Why a call failed, in plain words, and what the user can do about it.
struct Failure
{
    QString reason;
    PlatformError::Cause cause = PlatformError::Cause::SecureStoreFailed;
};

const Failure kLockedFailure{QStringLiteral("The keyring is locked"), PlatformError::Cause::SecureStoreLocked};

// Takes over the error; `fallback` when there is none.
Failure failureFor(GError* raw, const Failure& fallback)
{
    const ErrorPtr error(raw);
    if (!error)
        return fallback;
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return kLockedFailure;
    if (error->domain == G_DBUS_ERROR &&
        (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        return {QStringLiteral("No Secret Service is running"), PlatformError::Cause::SecureStoreUnavailable};
    // A keyring whose default collection was never unlocked: unlocking needs a prompt, and
    // without one the daemon answers that the collection's object does not exist.
    if (error->domain == G_DBUS_ERROR &&
        (error->code == G_DBUS_ERROR_UNKNOWN_METHOD || error->code == G_DBUS_ERROR_UNKNOWN_OBJECT))
        return {QString::fromUtf8(error->message), PlatformError::Cause::SecureStoreLocked};
    return {QString::fromUtf8(error->message), fallback.cause};
}

[[noreturn]] void throwError(const char* action, const QString& key, const Failure& failure)
{
    throw PlatformError(QStringLiteral("The secure store could not %1 \"%2\": %3")
                            .arg(QLatin1String(action), key, failure.reason)
                            .toStdString(),
                        failure.cause);
}

ServicePtr connectService(const char* action, const QString& key)
{
    GError* error = nullptr;
    ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!service || error) {
        // A failure that is not an answer over D-Bus means that the session bus itself is out of reach.
        const bool busAnswered = error && error->domain == G_DBUS_ERROR;
        const Failure failure =
            failureFor(error, {QStringLiteral("no answer"), PlatformError::Cause::SecureStoreUnavailable});
        throwError(action, key,
                   busAnswered ? failure
                               : Failure{QStringLiteral("No Secret Service is available, the session bus cannot be "
                                                        "reached (%1)")
                                             .arg(failure.reason),
                                         PlatformError::Cause::SecureStoreUnavailable});
    }
    return service;
}

} // namespace

LibsecretSecureStore::LibsecretSecureStore(const QString& service) : m_service(service) {}

std::optional<QByteArray> LibsecretSecureStore::read(const QString& key) const
{
    constexpr const char* kAction = "read";
    const ServicePtr service = connectService(kAction, key);
    const Attributes attributes(m_service, key);

    // Searching rather than a plain lookup: a lookup answers "nothing" when the keyring stays
    // locked (its unlock prompt dismissed), which a caller would take for a missing secret.
    GError* error = nullptr;
    const ItemListPtr items(secret_service_search_sync(
        service.get(), &kSchema, attributes.table(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error));
    if (error)
        throwError(kAction, key, failureFor(error, {}));
    if (!items)
        return std::nullopt;

    // An item still locked after the search has no secret loaded, and loading it fails.
    auto* item = static_cast<SecretItem*>(items->data);
    ValuePtr value(secret_item_get_secret(item));
    if (!value && !secret_item_load_secret_sync(item, nullptr, &error))
        throwError(kAction, key, failureFor(error, kLockedFailure));
    if (!value)
        value.reset(secret_item_get_secret(item));
    if (!value)
        throwError(kAction, key, kLockedFailure);

    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return QByteArray(bytes, static_cast<qsizetype>(length));
}

void LibsecretSecureStore::write(const QString& key, const QByteArray& value)
{
    constexpr const char* kAction = "save";
    const ServicePtr service = connectService(kAction, key);
    const Attributes attributes(m_service, key);
    const ValuePtr secret(secret_value_new(value.constData(), value.size(), kContentType));
    const QByteArray label = QStringLiteral("Quillbox: %1").arg(key).toUtf8();

    GError* error = nullptr;
    if (!secret_service_store_sync(service.get(), &kSchema, attributes.table(), SECRET_COLLECTION_DEFAULT,
                                   label.constData(), secret.get(), nullptr, &error))
        throwError(kAction, key, failureFor(error, {QStringLiteral("The keyring refused it")}));
}

void LibsecretSecureStore::remove(const QString& key)
{
    constexpr const char* kAction = "remove";
    const ServicePtr service = connectService(kAction, key);
    const Attributes attributes(m_service, key);

    // False without an error only says that there was nothing to remove.
    GError* error = nullptr;
    secret_service_clear_sync(service.get(), &kSchema, attributes.table(), nullptr, &error);
    if (error)
        throwError(kAction, key, failureFor(error, {}));
}
