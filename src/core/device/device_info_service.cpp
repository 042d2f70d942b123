/*
 * Builds the card for the running device from what the platform reports: a label from the model or
 * computer name, the current timestamp, the current-device flag and the stored identifier when it
 * can be read.
 */
#include "core/device/device_info_service.h"

#include "build_settings.h"
#include "core/device/mobile_uuid_service.h"
#include "core/text/text_trim.h"
#include "core/text/timestamp_text.h"
#include "platform/device_info.h"
#include "platform/platform.h"
#include "platform/platform_error.h"

#include <QDebug>
#include <optional>

namespace {

// Only a PlatformError is caught and logged; the card is then left without a deviceUuid, and other
// exceptions propagate.
std::optional<QString> readableUuid()
{
    try {
        return MobileUuidService::getUuid();
    } catch (const PlatformError& error) {
        qWarning().noquote() << QStringLiteral("Error reading the device identifier: ") +
                                    QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

} // namespace

QString DeviceInfoService::resolvePlatformLabel()
{
    const QString fallback = QString::fromUtf8(BuildSettings::kDeviceLabelFallback);
    try {
        const DeviceInfo& device = Platform::deviceInfo();
        // Tried in this order; the first name that is not blank after trimming becomes the label.
        for (const QString& candidate : {device.modelName(), device.computerName()}) {
            const QString label = TextTrim::trimmed(candidate).toString();
            if (!label.isEmpty())
                return label;
        }
        return fallback;
    } catch (const PlatformError&) {
        // When the system query throws, the fallback comes back upper-cased, unlike the plain
        // fallback used when both names are blank.
        return fallback.toUpper();
    }
}

DeviceCardVO DeviceInfoService::getCurrentDeviceCard()
{
    return DeviceCardVO{
        .platform = resolvePlatformLabel(),
        .lastActivityDate = TimestampText::now(),
        .currentDevice = true,
        .deviceUuid = readableUuid(),
    };
}
