/*
 * Derives the profile tab's usage figures from the stored vault_categories JSON. Categories are
 * the top-level keys, passwords are the entries in their lists, last activity is the newest
 * parsable updatedTime, and storage is the UTF-8 size in KB. Any unexpected shape yields all-zero
 * figures, and so does any read failure.
 */
#include "core/profile/profile_service.h"

#include "core/logging/log_categories.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <QDateTime>
#include <exception>

namespace {

using Json = nlohmann::ordered_json;

// Local times are written as the entries write `updatedTime`; times read with a zone in UTC.
QString isoText(const QDateTime& moment)
{
    if (moment.timeSpec() == Qt::LocalTime)
        return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QDateTime parsedMoment(const QString& text)
{
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    // A date without a time falls back to midnight on that date. Text that is neither stays
    // invalid, and the entry is skipped.
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    return moment;
}

} // namespace

UsageCardVO ProfileService::usageOf(const QString& vaultText)
{
    const QByteArray bytes = vaultText.toUtf8();
    const Json document = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!document.is_object())
        return {};
    UsageCardVO usage;
    // Null categories count toward totalCategories even though they add no passwords.
    usage.totalCategories = static_cast<int>(document.size());
    QDateTime newest;
    for (const auto& [name, entries] : document.items()) {
        if (entries.is_null())
            continue;
        if (!entries.is_array())
            return {};
        usage.totalPasswords += static_cast<int>(entries.size());
        for (const Json& entry : entries) {
            if (!entry.is_object())
                return {};
            const auto updated = entry.find("updatedTime");
            if (updated == entry.end() || updated->is_null())
                continue;
            if (!updated->is_string())
                return {};
            const QDateTime moment = parsedMoment(QString::fromStdString(updated->get_ref<const std::string&>()));
            // Times that do not parse are ignored, and the newest valid one wins.
            if (moment.isValid() && (!newest.isValid() || moment > newest))
                newest = moment;
        }
    }
    if (newest.isValid())
        usage.lastActivityDate = isoText(newest);
    // The size is of the UTF-8 text, not of the parsed data; for example, a 2048-byte document
    // gives 2.0.
    usage.storageUsed = static_cast<double>(bytes.size()) / 1024.0;
    return usage;
}

UsageCardVO ProfileService::loadUsageFromPrefs()
{
    try {
        const auto text = Platform::keyValueStore().string(QStringLiteral("vault_categories"));
        // A missing key gives the default figures without an error.
        return text ? usageOf(*text) : UsageCardVO{};
    } catch (const std::exception& error) {
        qCInfo(lcAccount).noquote() << QStringLiteral("Failed to load usage statistics: ") +
                                           QString::fromUtf8(error.what());
        return {};
    }
}
