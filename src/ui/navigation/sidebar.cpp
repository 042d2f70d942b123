/*
 * Builds the sidebar of wide windows: a header with the brand mark, title and tagline; a scrolling
 * column with a NavItemButton for every destination, joined to a vertical ArrowKeyGroup; and,
 * where a profile tab exists, an account box that switches between the signed-in user and a login
 * prompt. Every text is set in retranslate, which runs at construction, after the stored account
 * loads, and on each language change. The stored account is read once, on the first show. All
 * sidebars share one login route, set through setLoginRoute. A keyboard press on an item moves the
 * focus to the same item of whichever sidebar is visible after navigating.
 */
#include "ui/navigation/sidebar.h"

#include "app_localizations.h"
#include "core/account/stored_user.h"
#include "core/l10n/localizations_holder.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/arrow_key_group.h"
#include "ui/controls/brand_mark.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/text_label.h"
#include "ui/navigation/nav_item_button.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/widget_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr int kBrandMarkSize = 40;
constexpr int kAvatarSize = 40;

// A function-local static shared by every Sidebar; until setLoginRoute stores a route, the login
// button does nothing.
Sidebar::LoginRoute& loginRoute()
{
    static Sidebar::LoginRoute route;
    return route;
}

QWidget* divider()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    // Without auto-fill, the palette's Window colour would never be painted, and the line would
    // not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, AppColors::outlineVariant());
    line->setPalette(palette);
    return line;
}

} // namespace

void Sidebar::setLoginRoute(LoginRoute route)
{
    loginRoute() = std::move(route);
}

Sidebar::Sidebar(int selectedIndex, TabNavigation::Navigate onNavigate, std::function<void()> logoutAction,
                 QWidget* parent)
    : QWidget(parent), m_selectedIndex(selectedIndex), m_onNavigate(std::move(onNavigate)),
      m_logoutAction(std::move(logoutAction))
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* layout = new QVBoxLayout(this);
    // The 1-pixel right margin keeps children off the last column, where paintEvent draws the edge
    // line left to right.
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider());
    layout->addWidget(buildItems());
    layout->addWidget(divider());
    // The stretch pushes the account box down to the bottom edge.
    layout->addStretch(1);
    // Without a profile tab the account box is never built; retranslate and showEvent test
    // m_loggedInBox and then skip all account work.
    if (TabNavigation::hasProfileTab())
        layout->addWidget(buildAccountBox());
    retranslate();
}

QWidget* Sidebar::buildHeader()
{
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(20, 20, 16, 20);
    layout->setSpacing(12);
    layout->addWidget(new BrandMark(kBrandMarkSize, 24, AppIcon::ShieldFilled));

    m_title = new ElidedLabel(AppTheme::font(20, QFont::Bold), AppColors::onSurface());
    m_title->setObjectName(QStringLiteral("sidebarTitle"));
    m_tagline = new ElidedLabel(AppTheme::font(12, QFont::Normal), AppColors::onSurfaceVariant());
    m_tagline->setObjectName(QStringLiteral("sidebarTagline"));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_tagline);
    // Stretch 1 gives the titles the rest of the row, and the elided labels cut their text to fit
    // it.
    layout->addLayout(texts, 1);
    return header;
}

QWidget* Sidebar::buildItems()
{
    auto* items = new QWidget;
    auto* layout = new QVBoxLayout(items);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    // Unlike the bottom bar, every destination gets an item here. The arrows walk them in
    // destination order.
    auto* arrows = new ArrowKeyGroup(Qt::Vertical, this);
    for (const TabNavigation::Destination& tab : TabNavigation::destinations()) {
        auto* button = new NavItemButton(tab.icon, NavItemButton::Arrangement::IconBesideLabel,
                                         QStringLiteral("sidebarItem") + tab.name);
        // The selection is set once, from the constructor's index; selectedItem later looks up the
        // same index.
        button->setSelected(tab.index == m_selectedIndex);
        const int index = tab.index;
        connect(button, &QAbstractButton::clicked, this, [this, index, button] {
            if (!m_onNavigate)
                return;
            // Items take focus only from Tab, so a focused button means a keyboard press. Focus is
            // read before navigating, because navigating may hide this sidebar.
            const bool byKeyboard = button->hasFocus();
            m_onNavigate(index);
            if (byKeyboard)
                focusItemOfShownSidebar(index);
        });
        arrows->add(button);
        layout->addWidget(button);
        m_items.append({button, tab});
    }
    // The stretch keeps the items at the top when the scroll area is taller than they are.
    layout->addStretch(1);

    // A short window scrolls the items rather than squeezing them.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sidebarItems"));
    AccessibleControl::markRegion(scroll, &AppLocalizations::appName);
    // A resizable widget follows the viewport's width; the sidebar has a fixed width, so the
    // horizontal bar is turned off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(items);
    return scroll;
}

QWidget* Sidebar::buildAccountBox()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("sidebarAccountBox"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);

    m_loggedInBox = new QWidget;
    auto* loggedIn = new QVBoxLayout(m_loggedInBox);
    loggedIn->setContentsMargins(0, 0, 0, 0);
    loggedIn->setSpacing(12);
    auto* user = new QHBoxLayout;
    user->setSpacing(12);
    m_avatar = new QLabel;
    m_avatar->setObjectName(QStringLiteral("sidebarAvatar"));
    m_avatar->setTextFormat(Qt::PlainText);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setFont(AppTheme::font(18, QFont::Bold));
    WidgetStyles::setDisc(m_avatar, kAvatarSize, AppColors::surfaceVariant(), AppColors::onSurface());
    user->addWidget(m_avatar);
    m_userName = new ElidedLabel(AppTheme::font(14, QFont::DemiBold), AppColors::onSurface());
    m_userName->setObjectName(QStringLiteral("sidebarUserName"));
    m_userEmail = new ElidedLabel(AppTheme::font(12, QFont::Normal), AppColors::onSurfaceVariant());
    m_userEmail->setObjectName(QStringLiteral("sidebarUserEmail"));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(m_userName);
    names->addWidget(m_userEmail);
    user->addLayout(names, 1);
    loggedIn->addLayout(user);
    m_logoutButton = new QPushButton;
    m_logoutButton->setObjectName(QStringLiteral("sidebarLogoutButton"));
    m_logoutButton->setIcon(AppIcons::icon(AppIcon::Logout, AppColors::primary()));
    // Disabled when no logout action is given, so the click never calls an empty function.
    m_logoutButton->setEnabled(static_cast<bool>(m_logoutAction));
    connect(m_logoutButton, &QPushButton::clicked, this, [this] { m_logoutAction(); });
    loggedIn->addWidget(m_logoutButton);
    layout->addWidget(m_loggedInBox);

    m_loggedOutBox = new QWidget;
    auto* loggedOut = new QVBoxLayout(m_loggedOutBox);
    loggedOut->setContentsMargins(0, 0, 0, 0);
    loggedOut->setSpacing(12);
    m_loginHint = new TextLabel(TextRole::Body, AppColors::onSurfaceVariant());
    m_loginHint->setObjectName(QStringLiteral("sidebarLoginHint"));
    m_loginHint->setFont(AppTheme::font(13, QFont::Normal));
    m_loginHint->setAlignment(Qt::AlignCenter);
    loggedOut->addWidget(m_loginHint);
    m_loginButton = new QPushButton;
    m_loginButton->setObjectName(QStringLiteral("sidebarLoginButton"));
    m_loginButton->setIcon(AppIcons::icon(AppIcon::Login, AppColors::onPrimary()));
    AppTheme::setButtonVariant(m_loginButton, ButtonVariant::Filled);
    connect(m_loginButton, &QPushButton::clicked, this, [this] {
        // The route is given this sidebar, so it can find where to open the login.
        if (loginRoute())
            loginRoute()(this);
    });
    loggedOut->addWidget(m_loginButton);
    layout->addWidget(m_loggedOutBox);

    // Nobody counts as logged in until the stored account has been read.
    m_loggedInBox->hide();
    return box;
}

void Sidebar::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    m_title->setText(messages.appName());
    m_tagline->setText(messages.appTagline());
    for (const Item& item : std::as_const(m_items))
        item.button->setText((messages.*item.tab.label)());
    if (!m_loggedInBox)
        return;
    // m_email is kept apart from the label, so the localized placeholder for a missing email
    // follows language changes.
    m_userEmail->setText(m_email.isEmpty() ? messages.profileNoEmail() : m_email);
    m_logoutButton->setText(messages.profileLogout());
    m_loginHint->setText(messages.quickAccessSubtitle());
    m_loginButton->setText(messages.loginTab() + QStringLiteral(" / ") + messages.registerTab());
}

QString Sidebar::initials(const QString& name)
{
    // Empty words are skipped, so "  ada  lovelace king" gives "AL", and an empty or all-space
    // name gives "U".
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("U");
    QString initials;
    for (const QString& word : words.first(qMin(words.size(), 2))) {
        // A letter outside the Basic Multilingual Plane is kept whole.
        initials += word.left(word.front().isHighSurrogate() ? 2 : 1);
    }
    return initials.toUpper();
}

void Sidebar::loadUserData()
{
    // showEvent calls this once, on the first show; it sets the visibility of both boxes from the
    // stored login state.
    const StoredUser user = StoredUser::load();
    m_email = user.email;
    m_userName->setText(user.name);
    m_avatar->setText(initials(user.name));
    m_loggedInBox->setVisible(user.loggedIn);
    m_loggedOutBox->setVisible(!user.loggedIn);
    // Needed again so the email line switches between the stored address and the placeholder.
    retranslate();
}

void Sidebar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void Sidebar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Skips loading on later shows, and whenever the account box was never built.
    if (m_userDataLoaded || !m_loggedInBox)
        return;
    m_userDataLoaded = true;
    loadUserData();
}

NavItemButton* Sidebar::selectedItem() const
{
    for (const Item& item : m_items) {
        if (item.tab.index == m_selectedIndex)
            return item.button;
    }
    return nullptr;
}

void Sidebar::focusItemOfShownSidebar(int index)
{
    // Every tab page draws a sidebar of its own, so the item that was pressed may now be hidden
    // with its page; the keyboard stays on the same item of the sidebar shown in its place.
    for (const Sidebar* shown : window()->findChildren<Sidebar*>()) {
        if (!shown->isVisible())
            continue;
        for (const Item& item : shown->m_items) {
            if (item.tab.index == index && !item.button->hasFocus())
                item.button->setFocus(Qt::OtherFocusReason);
        }
    }
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::surface());
    // The line runs along the edge that faces the page, which is the left one right to left.
    const int edge = layoutDirection() == Qt::RightToLeft ? 0 : width() - 1;
    painter.fillRect(QRect(edge, 0, 1, height()), AppColors::outlineVariant());
}
