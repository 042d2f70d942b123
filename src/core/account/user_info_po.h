#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The user as the server describes them; also the profile tab's cache of it.
struct UserInfoPO
{
    QString userId;
    QString name;
    std::optional<QString> email{};
    std::optional<int> sex{};
    std::optional<QString> icon{};
    std::optional<QString> address{};
    int motherLang = 0;
    std::optional<QString> wechat{};
    std::optional<QString> entWechat{};
    std::optional<QString> dingtalk{};

    // Throws std::invalid_argument for a required member that is missing or of the wrong type, or
    // an optional one of the wrong type.
    static UserInfoPO fromJson(const nlohmann::ordered_json& json);
    // The members in declaration order, absent optional ones left out.
    nlohmann::ordered_json toJson() const;

    bool operator==(const UserInfoPO&) const = default;
};
