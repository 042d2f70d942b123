#pragma once

#include "core/text/json_members.h"

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

// The envelope of every answer of the user server, and the form in which the client reports its
// own failures: 400 for input refused before sending, 500 for a request or an answer that failed.
template <typename T> struct BaseResponse
{
    using Json = nlohmann::ordered_json;

    std::optional<T> data{};
    int status = 0;
    QString message;

    bool isNotOk() const { return status != 200; }

    static BaseResponse failure(int status, const QString& message)
    {
        return BaseResponse{std::nullopt, status, message};
    }

    // `status` must be an integer and `message` a text or null; `convert` reads `data` when it is
    // present and not null. Throws std::invalid_argument otherwise, as `convert` does.
    static BaseResponse fromJson(const Json& json, const std::function<T(const Json&)>& convert)
    {
        JsonMembers::requireObject(json, "the answer");
        BaseResponse response;
        response.status = JsonMembers::requiredInteger(json, "status");
        response.message = JsonMembers::optionalText(json, "message").value_or(QString());
        if (const Json* data = JsonMembers::present(json, "data"))
            response.data = convert(*data);
        return response;
    }

    // `data` (or null), `status`, `message`, in this order.
    Json toJson(const std::function<Json(const T&)>& convert) const
    {
        Json json = Json::object();
        json["data"] = data ? convert(*data) : Json(nullptr);
        json["status"] = status;
        json["message"] = message.toStdString();
        return json;
    }
};
