#pragma once

#include "core/device/device_card_vo.h"
#include "ui/controls/card.h"

#include <optional>

class IconButton;
class QLabel;
class TextLabel;

// The settings tab's This-device card: the machine's label, how long ago it was last active, the
// current-device pill and the device ID with a copy button. The card takes no space until it has
// a device to show.
class DeviceSection : public Card
{
    Q_OBJECT

public:
    explicit DeviceSection(QWidget* parent = nullptr);

    void setCard(const DeviceCardVO& card);

protected:
    void changeEvent(QEvent* event) override;

private:
    void copyDeviceId();
    void updateView();

    std::optional<DeviceCardVO> m_card;
    TextLabel* m_platform;
    TextLabel* m_lastActive;
    QLabel* m_currentDevice;
    TextLabel* m_deviceId;
    IconButton* m_copy;
};
