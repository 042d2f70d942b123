#pragma once

#include "core/device/device_card_vo.h"
#include "core/profile/usage_card_vo.h"

#include <QList>

// What the profile tab shows of an account, cached per account between starts.
struct PageViewVO
{
    AccountCardVO account;
    UsageCardVO usage;
    QList<DeviceCardVO> connectedDevices{};

    // `account`, `usage`, `connectedDevices`, in this order.
    nlohmann::ordered_json toJson() const;
    // An absent or null part reads as empty; keys not known here are ignored. Throws
    // std::invalid_argument for a part or value of another type.
    static PageViewVO fromJson(const nlohmann::ordered_json& json);

    bool operator==(const PageViewVO&) const = default;
};
