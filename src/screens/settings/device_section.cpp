/*
 * Shows the This-device card from an optional DeviceCardVO. setCard stores the value, and
 * updateView hides the whole card while none is stored. Otherwise updateView fills the platform,
 * last-activity, current-device and device ID rows, and hides each optional row whose data is
 * absent. The copy button sends the ID to the platform clipboard and confirms with a snack bar.
 * updateView also runs in the constructor, which keeps the card hidden at first, and on every
 * language change.
 */
#include "screens/settings/device_section.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "platform/clipboard.h"
#include "platform/platform.h"
#include "screens/settings/relative_time.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/text_label.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/widget_styles.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// How long the copied notice stays up: two seconds.
constexpr int kCopiedMilliseconds = 2000;

// Returns an empty string both when no card is stored and when the card has no UUID, so callers
// test a single condition.
QString deviceIdOf(const std::optional<DeviceCardVO>& card)
{
    return card ? card->deviceUuid.value_or(QString()) : QString();
}

} // namespace

DeviceSection::DeviceSection(QWidget* parent)
    : Card(parent), m_platform(new TextLabel(TextRole::BodyStrong)),
      m_lastActive(new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant())),
      m_currentDevice(new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant())),
      m_deviceId(new TextLabel(TextRole::Caption, AppColors::onSurface())),
      m_copy(new IconButton(AppIcon::Copy, {}, QStringLiteral("settingsCopyDeviceIdButton")))
{
    setObjectName(QStringLiteral("settingsDeviceSection"));
    setIcon(AppIcon::Devices);
    m_platform->setObjectName(QStringLiteral("settingsDevicePlatform"));
    m_platform->alignToLayout();
    m_lastActive->setObjectName(QStringLiteral("settingsDeviceLastActive"));
    m_currentDevice->setObjectName(QStringLiteral("settingsCurrentDevicePill"));
    WidgetStyles::setChip(m_currentDevice, WidgetStyles::Chip::Tag, AppColors::surfaceVariant());
    m_deviceId->setObjectName(QStringLiteral("settingsDeviceId"));
    // The ID uses the system fixed-width font but keeps the label's pixel size, so it matches the
    // text around it in height.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(m_deviceId->font().pixelSize());
    m_deviceId->setFont(mono);
    // Selectable by mouse and keyboard, so the ID can also be copied by hand.
    m_deviceId->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* row = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(m_platform);
    column->addWidget(m_lastActive);
    // AlignLeading keeps the pill as wide as its text rather than the whole column.
    column->addWidget(m_currentDevice, 0, Qt::AlignLeading);
    column->addWidget(m_deviceId);
    row->addLayout(column, 1);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);

    connect(m_copy, &IconButton::clicked, this, &DeviceSection::copyDeviceId);
    updateView();
}

void DeviceSection::setCard(const DeviceCardVO& card)
{
    m_card = card;
    updateView();
}

void DeviceSection::copyDeviceId()
{
    // The device ID is no secret: no wipe is armed.
    Platform::clipboard().setText(deviceIdOf(m_card), false);
    SnackBar::show(this, LocalizationsHolder::of(this).settingsDeviceUuidCopied(), SnackBarKind::Info,
                   kCopiedMilliseconds);
}

void DeviceSection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        updateView();
    Card::changeEvent(event);
}

void DeviceSection::updateView()
{
    // With no card, the early return leaves the title and rows holding whatever they had before;
    // they are written only while a card exists.
    setVisible(m_card.has_value());
    if (!m_card)
        return;
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    setTitle(texts.settingsDeviceTitle());
    setSubtitle(texts.settingsDeviceSubtitle());
    m_platform->setText(m_card->platform);
    const std::optional<QString> lastActive =
        m_card->lastActivityDate ? RelativeTime::since(texts, *m_card->lastActivityDate) : std::nullopt;
    m_lastActive->setText(lastActive ? texts.profileLastActive(*lastActive) : QString());
    m_lastActive->setVisible(lastActive.has_value());
    m_currentDevice->setText(texts.profileCurrentDevice());
    m_currentDevice->setVisible(m_card->currentDevice);
    const QString deviceId = deviceIdOf(m_card);
    // The label is filled even for an empty ID, but then the label and the copy button are hidden
    // together.
    m_deviceId->setText(texts.settingsDeviceUuid(deviceId));
    m_deviceId->setVisible(!deviceId.isEmpty());
    m_copy->setVisible(!deviceId.isEmpty());
    m_copy->setToolTipText(texts.settingsDeviceCopyUuid());
}
