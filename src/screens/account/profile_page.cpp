/*
 * Shows the profile tab. The constructor builds a guest card and an account view whose cards sit
 * in a grid. refresh fills them from ProfileData whenever it emits changed, and relayout places
 * the cards and the floating help button for the current width. retranslate sets every fixed text
 * and then calls refresh, which rebuilds the device rows and calls relayout, so language and data
 * changes reach every card by one path. Data loads once after the first frame and again from the
 * server each time the tab is selected.
 */
#include "screens/account/profile_page.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/profile/profile_data.h"
#include "core/text/bidi_text.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screens/account/account_routes.h"
#include "screens/account/logout_utils.h"
#include "screens/account/profile_format.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/brand_mark.h"
#include "ui/controls/card.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/text_label.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/dialogs/dialog_card.h"
#include "ui/layout/breakpoint.h"
#include "ui/layout/layout_emptying.h"
#include "ui/navigation/sidebar.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/widget_styles.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// These are the account view's width caps on wide windows. A window wider than kVeryWideWindow
// gets kVeryWideMaxWidth instead of kProfileWideMaxWidth.
constexpr int kProfileWideMaxWidth = 1200;
constexpr int kVeryWideMaxWidth = 1400;
constexpr int kVeryWideWindow = 1200;
// How long the notice that a device identifier was copied stays up.
constexpr int kCopiedSnackMilliseconds = 2000;
constexpr int kHeaderBadgeSide = 48;
constexpr int kAvatarDiameter = 64;
// The help button's side, and its distance from the page's trailing and bottom edges.
constexpr int kHelpSide = 56;
constexpr int kHelpMargin = 32;
// The page's own margin, which the help button's margin takes in.
constexpr int kPageMargin = 24;
// Between the scrolled cards and the help button's strip.
constexpr int kHelpGap = 8;

// Returns a fixed-size label holding the icon drawn in the given colour, 20 pixels square unless
// another size is given.
QLabel* iconLabel(AppIcon icon, const QColor& color, int size = 20)
{
    auto* label = new QLabel;
    label->setPixmap(AppIcons::icon(icon, color).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// A label on the leading side, its value on the trailing side.
QWidget* valueRow(TextLabel* label, TextLabel* value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    // The label takes the spare width, which pushes the value to the trailing edge; in
    // right-to-left layouts that edge is on the left.
    layout->addWidget(label, 1);
    value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    layout->addWidget(value);
    return row;
}

// An icon beside a small grey label over its value.
QWidget* detailRow(AppIcon icon, TextLabel* label, TextLabel* value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    // The icon stays at the top when the label and value wrap onto several lines.
    layout->addWidget(iconLabel(icon, AppColors::onSurfaceVariant()), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label);
    texts->addWidget(value);
    layout->addLayout(texts, 1);
    return row;
}

QPushButton* dangerButton(const QString& objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(AppIcon::Delete, AppColors::error()));
    // Each danger button gets the Delete icon in the error colour, and retranslate gives it its
    // text.
    WidgetStyles::setDangerButton(button);
    return button;
}

// greyLabel and valueLabel give the two recurring looks: a grey caption and a strong value.
TextLabel* greyLabel()
{
    return new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant());
}

TextLabel* valueLabel()
{
    return new TextLabel(TextRole::BodyStrong, AppColors::onSurface());
}

} // namespace

// The base TabPage gets the logout action for this page. Every member that retranslate and refresh
// touch is created here, before either of them runs.
ProfilePage::ProfilePage(TabNavigation::Navigate onNavigate,
                         TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent)
    : TabPage(TabNavigation::kProfile, &AppLocalizations::profileTitle, std::move(onNavigate),
              LogoutUtils::actionFor(this), parent),
      m_data(new ProfileData(this)), m_breakpoint(new Breakpoint(this)),
      m_headerTitle(new TextLabel(TextRole::Headline, AppColors::onSurface())),
      m_headerSubtitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())), m_accountView(new QWidget),
      m_accountGrid(new QGridLayout(m_accountView)), m_devicesCard(new Card), m_logoutButton(new QPushButton),
      m_helpButton(new QPushButton(this)), m_avatar(new QLabel), m_userName(valueLabel()), m_userEmail(greyLabel()),
      m_emailLabel(greyLabel()), m_emailValue(valueLabel()), m_memberSinceLabel(greyLabel()),
      m_memberSinceValue(valueLabel()), m_passwordsLabel(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_passwordsValue(valueLabel()), m_categoriesLabel(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_categoriesValue(valueLabel()),
      m_lastActivityLabel(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_lastActivityValue(valueLabel()), m_storageLabel(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_storageValue(valueLabel()), m_storageBar(new QProgressBar)
{
    setObjectName(QStringLiteral("profilePage"));
    // The built header replaces the base page's title.
    replaceTitle(buildHeader());
    // The cards are built in order and kept in members, because relayout puts them into the grid
    // and takes them out again.
    m_guestCard = buildGuestCard();
    m_userCard = buildUserCard();
    m_detailsCard = buildDetailsCard();
    m_usageCard = buildUsageCard();
    m_devicesCard->setObjectName(QStringLiteral("profileDevicesCard"));
    m_devicesCard->setIcon(AppIcon::Devices);
    // Device rows go into this layout, and rebuildDevices refills it.
    m_devicesLayout = m_devicesCard->contentLayout();
    m_devicesLayout->setSpacing(16);
    m_dangerCard = buildDangerCard();
    m_logoutButton->setObjectName(QStringLiteral("profileLogoutButton"));
    m_logoutButton->setIcon(AppIcons::icon(AppIcon::Logout, AppColors::onError()));
    m_logoutButton->setMinimumHeight(48);
    AppTheme::setButtonVariant(m_logoutButton, ButtonVariant::Destructive);
    // The logout button only asks; logout runs from the dialog's confirmation.
    connect(m_logoutButton, &QPushButton::clicked, this, [this] { LogoutUtils::showLogoutDialog(this); });
    m_accountGrid->setContentsMargins(0, 0, 0, 0);
    m_accountGrid->setSpacing(16);

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 24);
    // The guest card and the account view share the column, and refresh shows exactly one of them
    // according to the login state.
    columnLayout->addWidget(m_guestCard);
    columnLayout->addWidget(m_accountView);
    // The trailing stretch keeps the cards at the top when the window is taller than they are.
    columnLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("profileScroll"));
    AccessibleControl::markRegion(scroll, &AppLocalizations::navProfile);
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    contentLayout()->addWidget(scroll);
    // The help button floats in a strip of its own below the scrolled cards, never over a card.
    m_helpClearance = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The spacer starts at zero height, and relayout sizes it.
    contentLayout()->addSpacerItem(m_helpClearance);

    // The help button is a child of the page but sits in no layout, so relayout moves it by hand.
    m_helpButton->setObjectName(QStringLiteral("profileHelpButton"));
    m_helpButton->setIcon(AppIcons::icon(AppIcon::Help, AppColors::onPrimary()));
    m_helpButton->setIconSize(QSize(24, 24));
    WidgetStyles::setDisc(m_helpButton, kHelpSide, AppColors::primary());
    connect(m_helpButton, &QPushButton::clicked, this, &ProfilePage::showHelpDialog);

    // Any change in the data refreshes the whole page.
    connect(m_data, &ProfileData::changed, this, &ProfilePage::refresh);
    connect(m_breakpoint, &Breakpoint::wideChanged, this, &ProfilePage::relayout);
    // Each time the tab is selected, fresh user data is requested from the server.
    connect(this, &TabPage::tabSelected, m_data, &ProfileData::refreshUserDataFromServer);
    registerForTabSelection(registerTabSelectedCallback);
    // retranslate reaches relayout through refresh, so the cards, the grid and m_helpClearance
    // must all exist by this point. The direct relayout then applies the current width once more.
    retranslate();
    relayout();
    // The tab frame builds every tab at start; the one-time load follows the first frame.
    QTimer::singleShot(0, m_data, &ProfileData::loadUserData);
}

QWidget* ProfilePage::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("profileHeader"));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* badge = new QLabel;
    badge->setAlignment(Qt::AlignCenter);
    // A 28-pixel person icon sits on a 48-pixel tile in the primary colour.
    badge->setPixmap(AppIcons::icon(AppIcon::Person, AppColors::onPrimary()).pixmap(28, 28));
    WidgetStyles::setTile(badge, kHeaderBadgeSide, WidgetStyles::kCornerLarge, AppColors::primary());
    layout->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_headerTitle->setObjectName(QStringLiteral("profileTitle"));
    texts->addWidget(m_headerTitle);
    texts->addWidget(m_headerSubtitle);
    layout->addLayout(texts, 1);
    return header;
}

QWidget* ProfilePage::buildGuestCard()
{
    auto* card = new Card;
    card->setObjectName(QStringLiteral("profileGuestCard"));
    card->setPadding(24);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(12);
    // A 64-pixel cloud icon, centred above the title.
    layout->addWidget(iconLabel(AppIcon::Cloud, AppColors::primary(), 64), 0, Qt::AlignHCenter);
    m_guestTitle = new TextLabel(TextRole::Title, AppColors::onSurface());
    m_guestTitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_guestTitle);
    m_guestMessage = new TextLabel(TextRole::Body, AppColors::onSurfaceVariant());
    m_guestMessage->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_guestMessage);
    m_guestSync = new TextLabel(TextRole::Body, AppColors::onSurface());
    m_guestDevices = new TextLabel(TextRole::Body, AppColors::onSurface());
    // Each is one short line between stretches: a wrapping label there is given the width its
    // Latin measure guesses, which cuts an Arabic line.
    m_guestSync->setWordWrap(false);
    m_guestDevices->setWordWrap(false);
    // Each line is an icon and its label, centred by stretches on both sides.
    for (const auto& [icon, label] :
         {std::pair{AppIcon::Sync, m_guestSync}, std::pair{AppIcon::Devices, m_guestDevices}}) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(iconLabel(icon, AppColors::primary()));
        row->addWidget(label);
        row->addStretch(1);
        layout->addLayout(row);
    }
    m_guestButton = new QPushButton;
    m_guestButton->setObjectName(QStringLiteral("profileRegisterOrLoginButton"));
    m_guestButton->setMinimumHeight(48);
    AppTheme::setButtonVariant(m_guestButton, ButtonVariant::Filled);
    // The button opens the login page over the tabs.
    connect(m_guestButton, &QPushButton::clicked, this, [this] { AccountRoutes::pushLoginPage(this); });
    layout->addWidget(m_guestButton);
    return card;
}

QWidget* ProfilePage::buildUserCard()
{
    auto* card = new Card;
    card->setObjectName(QStringLiteral("profileUserCard"));
    card->setPadding(24);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_avatar->setObjectName(QStringLiteral("profileAvatar"));
    m_avatar->setAlignment(Qt::AlignCenter);
    QFont avatarFont = AppTheme::font(TextRole::Title);
    avatarFont.setBold(true);
    m_avatar->setFont(avatarFont);
    // The avatar is a 64-pixel disc, and refresh fills it with the initials of the name.
    WidgetStyles::setDisc(m_avatar, kAvatarDiameter, AppColors::surfaceVariant(), AppColors::onSurface());
    row->addWidget(m_avatar);
    auto* texts = new QVBoxLayout;
    m_userName->setObjectName(QStringLiteral("profileUserName"));
    m_userName->alignToLayout();
    m_userName->setFont(AppTheme::font(TextRole::Title));
    m_userEmail->setObjectName(QStringLiteral("profileUserEmail"));
    m_userEmail->alignToLayout();
    // Stretches above and below centre the name and e-mail vertically beside the avatar.
    texts->addStretch(1);
    texts->addWidget(m_userName);
    texts->addWidget(m_userEmail);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

Card* ProfilePage::buildDetailsCard()
{
    auto* card = new Card;
    card->setObjectName(QStringLiteral("profileDetailsCard"));
    card->setIcon(AppIcon::Person);
    m_emailValue->setObjectName(QStringLiteral("profileEmailValue"));
    m_emailValue->alignToLayout();
    m_memberSinceValue->setObjectName(QStringLiteral("profileMemberSinceValue"));
    card->contentLayout()->addWidget(detailRow(AppIcon::Mail, m_emailLabel, m_emailValue));
    card->contentLayout()->addWidget(detailRow(AppIcon::Timer, m_memberSinceLabel, m_memberSinceValue));
    return card;
}

Card* ProfilePage::buildUsageCard()
{
    auto* card = new Card;
    card->setObjectName(QStringLiteral("profileUsageCard"));
    card->setIcon(AppIcon::TrendingUp);
    m_passwordsValue->setObjectName(QStringLiteral("profileTotalPasswordsValue"));
    m_categoriesValue->setObjectName(QStringLiteral("profileCategoriesValue"));
    m_lastActivityValue->setObjectName(QStringLiteral("profileLastActivityValue"));
    m_storageValue->setObjectName(QStringLiteral("profileStorageValue"));
    QVBoxLayout* layout = card->contentLayout();
    layout->addWidget(valueRow(m_passwordsLabel, m_passwordsValue));
    layout->addWidget(valueRow(m_categoriesLabel, m_categoriesValue));
    layout->addWidget(valueRow(m_lastActivityLabel, m_lastActivityValue));
    layout->addWidget(valueRow(m_storageLabel, m_storageValue));
    m_storageBar->setObjectName(QStringLiteral("profileStorageBar"));
    m_storageBar->setTextVisible(false);
    m_storageBar->setFixedHeight(8);
    // The bar counts in thousandths of the limit, so small fractions still move it; refresh sets
    // its value.
    m_storageBar->setRange(0, 1000);
    layout->addWidget(m_storageBar);
    return card;
}

QWidget* ProfilePage::buildDangerCard()
{
    // This is a plain QFrame with its own margins rather than a Card. Its QVBoxLayout is the
    // layout that relayout later aligns the two buttons in.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("profileDangerCard"));
    WidgetStyles::setPanel(card, WidgetStyles::kCornerPanel, AppColors::surface(), AppColors::error());
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    m_dangerTitle = new TextLabel(TextRole::TitleSmall, AppColors::error());
    layout->addWidget(m_dangerTitle);
    m_dangerWarning = new TextLabel(TextRole::Body, AppColors::onSurfaceVariant());
    WidgetStyles::setChip(m_dangerWarning, WidgetStyles::Chip::Note, AppColors::surfaceVariant());
    layout->addWidget(m_dangerWarning);
    m_deletePasswordsButton = dangerButton(QStringLiteral("profileDeletePasswordsButton"));
    connect(m_deletePasswordsButton, &QPushButton::clicked, this, &ProfilePage::showDeletePasswordsDialog);
    layout->addWidget(m_deletePasswordsButton);
    m_deleteAccountButton = dangerButton(QStringLiteral("profileDeleteAccountButton"));
    connect(m_deleteAccountButton, &QPushButton::clicked, this, &ProfilePage::showDeleteAccountDialog);
    layout->addWidget(m_deleteAccountButton);
    return card;
}

void ProfilePage::relayout()
{
    const bool wide = m_breakpoint->isWide();
    // Every card is taken out of the grid before being placed again, so no widget ever sits in two
    // cells.
    for (QWidget* widget : {m_userCard, static_cast<QWidget*>(m_detailsCard), static_cast<QWidget*>(m_usageCard),
                            static_cast<QWidget*>(m_devicesCard), m_dangerCard, static_cast<QWidget*>(m_logoutButton)})
        m_accountGrid->removeWidget(widget);
    // The devices card shows only when there are device rows.
    const bool hasDevices = !m_data->deviceRows().isEmpty();
    m_devicesCard->setVisible(hasDevices);
    if (wide) {
        // Wide layout: row 0 holds the user and details cards. Row 1 holds the usage card, which
        // spans both columns when there are no devices. The danger card and the logout button each
        // span both columns below that.
        m_accountGrid->addWidget(m_userCard, 0, 0);
        m_accountGrid->addWidget(m_detailsCard, 0, 1);
        m_accountGrid->addWidget(m_usageCard, 1, 0, 1, hasDevices ? 1 : 2);
        if (hasDevices)
            m_accountGrid->addWidget(m_devicesCard, 1, 1);
        m_accountGrid->addWidget(m_dangerCard, 2, 0, 1, 2);
        m_accountGrid->addWidget(m_logoutButton, 3, 0, 1, 2, Qt::AlignLeading);
    } else {
        // Narrow layout: one card per row across both columns, with the devices card only when it
        // is present. row counts on from card to card.
        int row = 0;
        for (QWidget* widget : {m_userCard, static_cast<QWidget*>(m_detailsCard), static_cast<QWidget*>(m_usageCard)})
            m_accountGrid->addWidget(widget, row++, 0, 1, 2);
        if (hasDevices)
            m_accountGrid->addWidget(m_devicesCard, row++, 0, 1, 2);
        m_accountGrid->addWidget(m_dangerCard, row++, 0, 1, 2);
        m_accountGrid->addWidget(m_logoutButton, row, 0, 1, 2);
    }
    // Narrow windows stretch these buttons across the card; wide ones keep them at their own width.
    static_cast<Card*>(m_guestCard)
        ->contentLayout()
        ->setAlignment(m_guestButton, wide ? Qt::AlignHCenter : Qt::Alignment());
    // m_dangerCard->layout() is the QVBoxLayout made in buildDangerCard, which holds both buttons.
    for (QPushButton* button : {m_deletePasswordsButton, m_deleteAccountButton})
        m_dangerCard->layout()->setAlignment(button, wide ? Qt::AlignLeading : Qt::Alignment());
    // Windows wider than 1200 pixels cap the view at 1400 and others at 1200. Narrow layouts set
    // no cap.
    const int maxWidth = window()->width() > kVeryWideWindow ? kVeryWideMaxWidth : kProfileWideMaxWidth;
    m_accountView->setMaximumWidth(wide ? maxWidth : QWIDGETSIZE_MAX);
    m_helpButton->setVisible(wide);
    // When wide, the spacer is 8 + 56 + 32 - 24 = 72 pixels below the scroll area, which leaves
    // room for the button under the last card. When narrow it is 0, since the button is hidden.
    m_helpClearance->changeSize(0, wide ? kHelpGap + kHelpSide + kHelpMargin - kPageMargin : 0, QSizePolicy::Minimum,
                                QSizePolicy::Fixed);
    // The layout is invalidated because changeSize alone does not make the layout take up the
    // spacer's new height.
    contentLayout()->invalidate();
    // 32 pixels from the trailing and bottom edges, on the left in right-to-left layouts.
    const int helpX = isRightToLeft() ? kHelpMargin : width() - m_helpButton->width() - kHelpMargin;
    // For example, a 1000 by 700 page with a 56-pixel button puts it at 912, 612 in a
    // left-to-right layout.
    m_helpButton->move(helpX, height() - m_helpButton->height() - kHelpMargin);
    // Raising the button keeps it above the scroll area, which shares the same parent.
    m_helpButton->raise();
}

void ProfilePage::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    m_headerTitle->setText(messages.profileTitle());
    // An icon alone: its tool tip says what it does, and assistive technology reads the same.
    m_helpButton->setToolTip(messages.settingsHelpSupport());
    m_helpButton->setAccessibleName(messages.settingsHelpSupport());
    m_headerSubtitle->setText(messages.profileSubtitle());
    m_guestTitle->setText(messages.profileUnlockCloudServices());
    m_guestMessage->setText(messages.profileRegisterOrLoginMessage());
    m_guestSync->setText(messages.profileSyncToCloud());
    m_guestDevices->setText(messages.profileShareAcrossDevices());
    m_guestButton->setText(messages.profileRegisterOrLogin());
    m_detailsCard->setTitle(messages.profileAccountDetails());
    m_emailLabel->setText(messages.profileEmail());
    m_memberSinceLabel->setText(messages.profileMemberSince());
    m_usageCard->setTitle(messages.profileUsageStatistics());
    m_usageCard->setSubtitle(messages.profileUsageStatisticsSubtitle());
    m_passwordsLabel->setText(messages.profileTotalPasswords());
    m_categoriesLabel->setText(messages.profileCategories());
    m_lastActivityLabel->setText(messages.profileLastActivity());
    m_storageLabel->setText(messages.profileStorageUsed());
    m_devicesCard->setTitle(messages.profileConnectedDevices());
    m_devicesCard->setSubtitle(messages.profileConnectedDevicesSubtitle());
    m_dangerTitle->setText(messages.profileDangerZone());
    m_dangerWarning->setText(messages.profileDangerZoneWarning());
    m_deletePasswordsButton->setText(messages.profileDeleteAllPasswordsTitle());
    m_deleteAccountButton->setText(messages.profileDeleteAccountTitle());
    m_logoutButton->setText(messages.profileLogout());
    m_helpButton->setToolTip(messages.settingsHelpSupport());
    // The data-dependent texts, such as the no-e-mail text, are set by refresh, so it runs last.
    refresh();
}

void ProfilePage::refresh()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    const ProfileData& data = *m_data;
    // Exactly one of the guest card and the account view is visible.
    m_guestCard->setVisible(!data.isLoggedIn());
    m_accountView->setVisible(data.isLoggedIn());
    // An empty e-mail shows profileNoEmail both under the name and in the details card.
    const QString email = data.shownEmail().isEmpty() ? messages.profileNoEmail() : data.shownEmail();
    // The avatar shows Sidebar's initials of the shown name.
    m_avatar->setText(Sidebar::initials(data.shownName()));
    m_userName->setText(data.shownName());
    m_userEmail->setText(email);
    m_emailValue->setText(email);
    m_memberSinceValue->setText(ProfileFormat::formatDate(data.memberSince(), messages));
    m_passwordsValue->setText(QString::number(data.totalPasswords()));
    m_categoriesValue->setText(QString::number(data.totalCategories()));
    // One clock reading serves both the same-day test and the relative text. On the same day, the
    // time is isolated so its digits and AM or PM keep their order inside a right-to-left
    // sentence.
    const QDateTime now = Platform::clock().now();
    // An earlier day reads as the relative time the device rows use ("Yesterday", a date).
    m_lastActivityValue->setText(
        data.lastActivity().date() == now.date()
            ? messages.profileTodayAt(BidiText::isolated(ProfileFormat::formatTime(data.lastActivity())))
            : ProfileFormat::formatLastActive(data.lastActivity(), now, messages));
    m_storageValue->setText(ProfileFormat::formatStorage(data.storageUsed(), ProfileData::kStorageLimitKb));
    // The ratio is clamped to 0..1 before being scaled to the bar's 0..1000 range. A quarter of
    // the limit gives 250, and anything over the limit gives 1000.
    m_storageBar->setValue(
        static_cast<int>(qBound(0.0, data.storageUsed() / ProfileData::kStorageLimitKb, 1.0) * 1000));
    // The devices are rebuilt before relayout, which decides the devices card's place from the
    // same rows.
    rebuildDevices();
    relayout();
}

void ProfilePage::rebuildDevices()
{
    // The old rows are removed first, so a refresh never shows a device twice.
    emptyLayout(m_devicesLayout, EmptiedWidgets::Deleted);
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    // A single clock reading for all rows measures each of them against the same now.
    const QDateTime now = Platform::clock().now();
    for (const DeviceRow& row : m_data->deviceRows()) {
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("profileDeviceRow"));
        auto* layout = new QHBoxLayout(block);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new TextLabel(row.name, TextRole::BodyStrong, AppColors::onSurface());
        name->setObjectName(QStringLiteral("profileDeviceName"));
        name->alignToLayout();
        texts->addWidget(name);
        texts->addWidget(
            new TextLabel(messages.profileLastActive(ProfileFormat::formatLastActive(row.lastActive, now, messages)),
                          TextRole::Caption, AppColors::onSurfaceVariant()));
        if (row.isCurrent)
            texts->addWidget(
                new TextLabel(messages.profileCurrentDevice(), TextRole::Caption, AppColors::onSurfaceVariant()));
        layout->addLayout(texts, 1);
        // An identifier is shown, selectable and in a fixed font, with a copy button, only when it
        // is present and not empty.
        if (row.deviceUuid && !row.deviceUuid->isEmpty()) {
            auto* uuid = new TextLabel(messages.settingsDeviceUuid(*row.deviceUuid), TextRole::Caption,
                                       AppColors::onSurfaceVariant());
            uuid->setObjectName(QStringLiteral("profileDeviceUuid"));
            uuid->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            uuid->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            texts->addWidget(uuid);
            auto* copy = new IconButton(AppIcon::Copy, messages.settingsDeviceCopyUuid(),
                                        QStringLiteral("profileCopyDeviceUuid"));
            // The identifier is copied into the lambda, so the button does not depend on the row
            // held by deviceRows.
            const QString deviceUuid = *row.deviceUuid;
            connect(copy, &IconButton::clicked, this, [this, deviceUuid] {
                Platform::clipboard().setText(deviceUuid, false);
                SnackBar::show(this, LocalizationsHolder::of(this).settingsDeviceUuidCopied(), SnackBarKind::Info,
                               kCopiedSnackMilliseconds);
            });
            layout->addWidget(copy, 0, Qt::AlignTop);
        }
        m_devicesLayout->addWidget(block);
    }
}

void ProfilePage::showDeletePasswordsDialog()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    showDangerDialog(messages.profileDeleteAllPasswordsTitle(), messages.profileDeleteAllPasswordsMessage(),
                     QStringLiteral("deletePasswordsDialog"));
}

void ProfilePage::showDeleteAccountDialog()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    showDangerDialog(messages.profileDeleteAccountTitle(), messages.profileDeleteAccountMessage(),
                     QStringLiteral("deleteAccountDialog"));
}

// Nothing is deleted: both answers only close the dialog.
void ProfilePage::showDangerDialog(const QString& title, const QString& message, const QString& objectName)
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    auto* dialog = new ConfirmDialog(this, title, message, messages.commonCancel(), messages.commonDelete(),
                                     ConfirmDialog::Style::Destructive);
    dialog->setObjectName(objectName);
    dialog->setScrimDismisses(true);
    dialog->open();
}

void ProfilePage::showHelpDialog()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    auto* dialog = new DialogCard(this, messages.settingsHelpSupport());
    dialog->setObjectName(QStringLiteral("profileHelpDialog"));
    dialog->setScrimDismisses(true);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setSpacing(12);
    layout->addWidget(
        new TextLabel(messages.profileHelpSupportSubtitle(), TextRole::BodyStrong, AppColors::onSurface()));
    // Each support item is an icon, a title and one line, laid out by detailRow.
    const struct
    {
        AppIcon icon;
        QString title;
        QString line;
    } items[] = {
        {AppIcon::Mail, messages.profileEmailSupport(), messages.profileEmailSupportAddress()},
        {AppIcon::Help, messages.profileFAQ(), messages.profileFAQDescription()},
        {AppIcon::Bug, messages.profileReportBug(), messages.profileReportBugDescription()},
    };
    for (const auto& item : items) {
        auto* title = new TextLabel(item.title, TextRole::BodyStrong, AppColors::onSurface());
        auto* line = new TextLabel(item.line, TextRole::Caption, AppColors::onSurfaceVariant());
        // The support address is Latin text; it lines up with the titles above it in any language.
        title->alignToLayout();
        line->alignToLayout();
        auto* row = detailRow(item.icon, title, line);
        layout->addWidget(row);
    }
    layout->addWidget(new TextLabel(messages.profilePageHelp(), TextRole::BodyStrong, AppColors::onSurface()));
    layout->addWidget(
        new TextLabel(messages.profilePageHelpDescription(), TextRole::Body, AppColors::onSurfaceVariant()));
    // The body scrolls inside the dialog, which is at least 360 by 320.
    auto* scroll = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(360, 320);
    dialog->setContent(scroll);
    // The dialog's only action is Close, in the Accept role.
    dialog->addAction(messages.commonClose(), DialogCard::ActionRole::Accept, QStringLiteral("profileHelpClose"));
    dialog->open();
}

void ProfilePage::resizeEvent(QResizeEvent* event)
{
    TabPage::resizeEvent(event);
    // Each resize runs relayout again, which moves the floating help button back to its corner and
    // picks the width cap anew.
    relayout();
}

void ProfilePage::changeEvent(QEvent* event)
{
    // On a language change, every text is set again before the base handler runs.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    TabPage::changeEvent(event);
}
