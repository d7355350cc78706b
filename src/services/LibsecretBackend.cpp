#include "services/LibsecretBackend.h"
#include "services/SecretServiceBackend.h"

#include "nuvora/BuildConfig.h"

#include <libsecret/secret.h>

#include <cstring>
#include <utility>
#include <string>

namespace nuvora {

namespace {

using Outcome = SecretBackend::Outcome;

const std::string &serviceName()
{
    static const std::string name = SecretServiceBackend::service().toStdString();
    return name;
}

// Items match on service and account only, like the keyring items of the other
// platforms; an item another program stored under the same attributes is found too.
const SecretSchema *schema()
{
    static const std::string name = std::string(build::appId) + ".Credential";
    static const SecretSchema value = [] {
        SecretSchema s;
        std::memset(&s, 0, sizeof s);
        s.name = name.c_str();
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &value;
}

// Owns a GError and tells whether a call failed.
struct ErrorSlot {
    GError *error = nullptr;
    ~ErrorSlot()
    {
        if (error)
            g_error_free(error);
    }
    explicit operator bool() const { return error != nullptr; }
};

// Reads one D-Bus property of the service or of one of its objects; null when it
// cannot be read. The service is asked itself: the proxies' cached properties only
// follow changes while a GLib main loop runs, and none runs here.
GVariant *property(GDBusProxy *service, const char *path, const char *interface, const char *name)
{
    ErrorSlot failed;
    GVariant *reply = g_dbus_connection_call_sync(
        g_dbus_proxy_get_connection(service), g_dbus_proxy_get_name(service), path,
        "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &failed.error);
    if (!reply)
        return nullptr;
    GVariant *value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

bool isLocked(GDBusProxy *service, const char *collection)
{
    GVariant *value = property(service, collection, "org.freedesktop.Secret.Collection", "Locked");
    if (!value)
        return true;
    const bool locked = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) ? g_variant_get_boolean(value) : true;
    g_variant_unref(value);
    return locked;
}

// A lookup passes over items in a locked collection without an error, so while any
// collection is locked an absent item may only be out of reach: that must not read
// as "signed out". When the service cannot even be asked, the same holds. The
// collections are listed by path only: loading them as objects loads their items
// too, which fails whenever another program removes an item meanwhile.
bool anyCollectionLocked()
{
    ErrorSlot failed;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &failed.error);
    if (!service)
        return true;
    GDBusProxy *proxy = G_DBUS_PROXY(service);
    bool locked = true;
    if (GVariant *paths = property(proxy, g_dbus_proxy_get_object_path(proxy), "org.freedesktop.Secret.Service",
                                   "Collections")) {
        if (g_variant_is_of_type(paths, G_VARIANT_TYPE_OBJECT_PATH_ARRAY)) {
            locked = false;
            GVariantIter iterator;
            g_variant_iter_init(&iterator, paths);
            const char *path = nullptr;
            while (!locked && g_variant_iter_next(&iterator, "&o", &path))
                locked = isLocked(proxy, path);
        }
        g_variant_unref(paths);
    }
    g_object_unref(service);
    return locked;
}

// Reads one item's data; the value is null when there is no item.
std::pair<Outcome, SecretValue *> lookup(const QByteArray &account)
{
    ErrorSlot failed;
    SecretValue *value = secret_password_lookup_binary_sync(schema(), nullptr, &failed.error, "service",
                                                            serviceName().c_str(), "account",
                                                            account.constData(), nullptr);
    if (failed) {
        if (value)
            secret_value_unref(value);
        return {Outcome::failure, nullptr};
    }
    if (value)
        return {Outcome::success, value};
    return {anyCollectionLocked() ? Outcome::failure : Outcome::notFound, nullptr};
}

// Whether an item exists. (The search call would avoid reading the secret, but it
// leaks an item proxy per match in the libsecret of Debian 12.)
Outcome probe(const QByteArray &account)
{
    const auto [outcome, value] = lookup(account);
    if (value)
        secret_value_unref(value);
    return outcome;
}

// Stores the data, replacing the secret of an item with the same attributes.
Outcome store(const QByteArray &account, const QByteArray &data)
{
    SecretValue *value = secret_value_new(data.constData(), data.size(), "text/plain");
    ErrorSlot failed;
    const gboolean stored = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, "Nuvora credential", value, nullptr, &failed.error, "service",
        serviceName().c_str(), "account", account.constData(), nullptr);
    secret_value_unref(value);
    return stored && !failed ? Outcome::success : Outcome::failure;
}

} // namespace

SecretBackend::ReadResult LibsecretBackend::read(const QString &account)
{
    const auto [outcome, value] = lookup(account.toUtf8());
    if (!value)
        return {outcome, {}};
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    ReadResult result{Outcome::success, QByteArray(bytes, static_cast<qsizetype>(length))};
    secret_value_unref(value);
    return result;
}

SecretBackend::Outcome LibsecretBackend::update(const QString &account, const QByteArray &data)
{
    const QByteArray key = account.toUtf8();
    const Outcome exists = probe(key);
    if (exists != Outcome::success)
        return exists;
    return store(key, data);
}

SecretBackend::Outcome LibsecretBackend::add(const QString &account, const QByteArray &data)
{
    // The Secret Service replaces an item with equal attributes on store, so adding
    // only is a look first; the store is used from the main thread only.
    const QByteArray key = account.toUtf8();
    if (probe(key) != Outcome::notFound)
        return Outcome::failure;
    return store(key, data);
}

SecretBackend::Outcome LibsecretBackend::remove(const QString &account)
{
    const QByteArray key = account.toUtf8();
    ErrorSlot failed;
    const gboolean removed = secret_password_clear_sync(schema(), nullptr, &failed.error, "service",
                                                        serviceName().c_str(), "account", key.constData(), nullptr);
    if (failed)
        return Outcome::failure;
    return removed ? Outcome::success : Outcome::notFound;
}

} // namespace nuvora

// The one symbol the keyring module exports: the vault's loader finds it by name.
extern "C" __attribute__((visibility("default"))) nuvora::SecretBackend *nuvoraMakeKeyring()
{
    return new nuvora::LibsecretBackend;
}
