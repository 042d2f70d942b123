/*
 * Lays out a tab page as a row with an optional sidebar, then a column holding the title bar above
 * a body that subclasses fill through contentLayout(). The sidebar is built only when a navigate
 * callback is given, and it follows the window's width breakpoint. On each language change the
 * title is looked up again through the stored member pointer.
 */
#include "ui/navigation/tab_page.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/controls/text_label.h"
#include "ui/layout/breakpoint.h"
#include "ui/navigation/sidebar.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>

TabPage::TabPage(int tabIndex, Title title, TabNavigation::Navigate onNavigate, std::function<void()> logoutAction,
                 QWidget* parent)
    : QWidget(parent), m_tabIndex(tabIndex), m_titleMessage(title),
      m_title(new TextLabel(TextRole::Headline, AppColors::onSurface())), m_titleBar(new QWidget),
      m_titleBarLayout(new QHBoxLayout(m_titleBar)), m_body(new QWidget), m_contentLayout(new QVBoxLayout(m_body))
{
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // An empty callback means the page was pushed on its own, so no sidebar is made and sidebar()
    // stays null.
    if (onNavigate) {
        m_sidebar = new Sidebar(tabIndex, std::move(onNavigate), std::move(logoutAction));
        layout->addWidget(m_sidebar);
        // The breakpoint is parented to the page, so it lives as long as the page does. The
        // sidebar starts with the current width class and then shows or hides whenever that class
        // changes.
        auto* breakpoint = new Breakpoint(this);
        m_sidebar->setVisible(breakpoint->isWide());
        connect(breakpoint, &Breakpoint::wideChanged, m_sidebar, &QWidget::setVisible);
    }

    auto* content = new QVBoxLayout;
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(16);
    m_title->setObjectName(QStringLiteral("tabPageTitle"));
    m_titleBarLayout->setContentsMargins(0, 0, 0, 0);
    m_titleBarLayout->setSpacing(12);
    m_titleBarLayout->addWidget(m_title);
    m_titleBarLayout->addStretch(1);
    content->addWidget(m_titleBar);
    // The body takes the height the title leaves, so the title stays at the top of the page.
    m_body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The stretch factor of 1 gives the body all spare height, so the title bar keeps its natural
    // height at the top.
    content->addWidget(m_body, 1);
    layout->addLayout(content, 1);
    retranslate();
}

void TabPage::registerForTabSelection(const TabNavigation::RegisterTabSelectedCallback& registerTabSelectedCallback)
{
    if (registerTabSelectedCallback)
        registerTabSelectedCallback([this] { emit tabSelected(); });
}

void TabPage::replaceTitle(QWidget* header)
{
    // The header takes the label's slot inside the title bar, ahead of the stretch. The label
    // stays alive but hidden, so retranslate() can still set its text.
    m_title->parentWidget()->layout()->replaceWidget(m_title, header);
    m_title->hide();
}

void TabPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TabPage::retranslate()
{
    m_title->setText((LocalizationsHolder::of(this).*m_titleMessage)());
}
