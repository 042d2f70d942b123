// The update server's schema, read as the update check reads it: the bounded JSON reading, then
// the offer for this build. An offer only ever points at an http or https address.
#include "core/text/bounded_json.h"
#include "core/update/app_update_service.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > std::size_t(AppUpdateService::kMaxSchemaBytes))
        return 0;
    const nlohmann::ordered_json schema = BoundedJson::parse(QByteArrayView(data, qsizetype(size)));
    if (schema.is_discarded())
        return 0;
    for (const char* running : {"0", "1.0.0", "99999.1-beta+7"}) {
        const std::optional<AppUpdateOffer> offer =
            AppUpdateService::offerFor(QString::fromLatin1(running), QStringLiteral("linux"), schema);
        if (!offer)
            continue;
        FuzzSupport::require(AppUpdateService::downloadUrl(offer->url).has_value(),
                             "an offer points only at an http or https address");
        FuzzSupport::require(AppUpdateService::isVersionLower(QString::fromLatin1(running), offer->version),
                             "an offer is only ever for a higher version");
    }
    return 0;
}
