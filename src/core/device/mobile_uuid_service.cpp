/*
 * Produces the installation identifier: the process cache first, then the secure store, otherwise
 * a new UUID that is written to the store. A new one is a name-based version 5 UUID from the
 * trimmed system GUID when the platform reports one, otherwise a random UUID.
 */
#include "core/device/mobile_uuid_service.h"

#include "core/text/text_trim.h"
#include "platform/device_info.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/secure_store.h"

#include <QUuid>

namespace {

const QString kStoreKey = QStringLiteral("mobile_app_uuid");
const QUuid kDnsNamespace(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));

QString& cachedUuid()
{
    // An empty value means nothing has been loaded yet; clearCache empties it again.
    static QString uuid;
    return uuid;
}

QString systemGuid()
{
    try {
        return TextTrim::trimmed(Platform::deviceInfo().systemGuid()).toString();
    } catch (const PlatformError&) {
        // A failed query counts as having no GUID, which leads to a random UUID.
        return {};
    }
}

QString newUuid()
{
    const QString guid = systemGuid();
    // For a given GUID the name-based branch gives the same UUID every time.
    const QUuid uuid = guid.isEmpty()
                           ? QUuid::createUuid()
                           : QUuid::createUuidV5(kDnsNamespace, (QStringLiteral("com.quillbox.app:") + guid).toUtf8());
    return uuid.toString(QUuid::WithoutBraces);
}

} // namespace

QString MobileUuidService::getUuid()
{
    QString& cached = cachedUuid();
    if (!cached.isEmpty())
        return cached;

    const auto stored = Platform::secureStore().read(kStoreKey);
    // An empty stored value is treated like a missing one and gets replaced.
    const QString storedUuid = stored ? QString::fromUtf8(*stored) : QString();
    if (!storedUuid.isEmpty()) {
        cached = storedUuid;
        return cached;
    }

    const QString uuid = newUuid();
    // The write comes before caching, so a throwing write leaves the cache empty.
    Platform::secureStore().write(kStoreKey, uuid.toUtf8());
    cached = uuid;
    return cached;
}

void MobileUuidService::ensureInitialized()
{
    getUuid();
}

void MobileUuidService::clearCache()
{
    cachedUuid().clear();
}
