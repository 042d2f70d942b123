/*
 * Reads, writes and changes the whole settings document. fromJsonText parses without exceptions
 * and turns a parse failure into std::invalid_argument; fromJson checks the top level, hands each
 * section, or an empty object in its place, to that section's fromJson and lays the four results
 * onto the defaults. toJson and toJsonText run the other way.
 */
#include "core/settings/settings_vo.h"

#include <stdexcept>

namespace {

const nlohmann::ordered_json& sectionOf(const nlohmann::ordered_json& document, const char* key)
{
    // The empty object is static because a reference to it is returned and must outlive the call;
    // {"security": null} thus gives the default SecuritySettings.
    static const nlohmann::ordered_json kEmptySection = nlohmann::ordered_json::object();
    const auto found = document.find(key);
    if (found == document.end() || found->is_null())
        return kEmptySection;
    return *found;
}

} // namespace

SettingsVO SettingsVO::copyWith(const Changes& changes) const
{
    SettingsVO copy = *this;
    copy.m_security = changes.security.value_or(m_security);
    copy.m_syncAndBackup = changes.syncAndBackup.value_or(m_syncAndBackup);
    copy.m_notifications = changes.notifications.value_or(m_notifications);
    copy.m_privacy = changes.privacy.value_or(m_privacy);
    return copy;
}

SettingsVO SettingsVO::fromJson(const nlohmann::ordered_json& document)
{
    if (!document.is_object())
        throw std::invalid_argument("settings document is not an object");
    // All four sections are read before copyWith runs, so an error thrown by any of them leaves no
    // partly built value; all four Changes are filled, so the result holds nothing of defaults()
    // beyond what the readers fell back to.
    return defaults().copyWith({
        .security = SecuritySettings::fromJson(sectionOf(document, "security")),
        .syncAndBackup = SyncAndBackupSettings::fromJson(sectionOf(document, "syncAndBackup")),
        .notifications = NotificationSettings::fromJson(sectionOf(document, "notifications")),
        .privacy = PrivacySettings::fromJson(sectionOf(document, "privacy")),
    });
}

nlohmann::ordered_json SettingsVO::toJson() const
{
    return {{"security", m_security.toJson()},
            {"syncAndBackup", m_syncAndBackup.toJson()},
            {"notifications", m_notifications.toJson()},
            {"privacy", m_privacy.toJson()}};
}

SettingsVO SettingsVO::fromJsonText(const QString& text)
{
    // With exceptions off, a parse failure yields a discarded value rather than a parser error, so
    // the thrown text never contains the stored input.
    const auto document = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (document.is_discarded())
        throw std::invalid_argument("settings document is not JSON");
    return fromJson(document);
}

QString SettingsVO::toJsonText() const
{
    // dump() with no indent gives the compact one-line text.
    return QString::fromStdString(toJson().dump());
}
