#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The payload of a login answer. An empty session key means that the server wants an e-mailed
// confirmation code before it opens a session.
struct UserLoginResult
{
    QString userId;
    QString sessionKey;
    std::optional<int> sex{};
    bool success = false;

    // Throws std::invalid_argument for a member of the wrong type, a missing required one included.
    static UserLoginResult fromJson(const nlohmann::ordered_json& json);
    // `userId`, `sessionKey`, `sex` when present, `success`.
    nlohmann::ordered_json toJson() const;

    bool operator==(const UserLoginResult&) const = default;
};
