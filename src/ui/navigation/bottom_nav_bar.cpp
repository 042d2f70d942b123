/*
 * Builds the tab bar of narrow windows: one NavItemButton for each destination but the
 * authenticator, each given an equal share of a horizontal layout and joined to a horizontal
 * ArrowKeyGroup. A click only reports its tab index through the navigate callback; the highlight
 * moves only when the owner calls setCurrentIndex. Labels come from the current localized messages
 * at construction and again on every language change, and paintEvent draws the surface with a
 * fading shade inside the top margin.
 */
#include "ui/navigation/bottom_nav_bar.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/controls/arrow_key_group.h"
#include "ui/navigation/nav_item_button.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kShadowHeight = 6;

} // namespace

BottomNavBar::BottomNavBar(int currentIndex, TabNavigation::Navigate onSelect, QWidget* parent)
    : QWidget(parent), m_currentIndex(currentIndex), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("bottomNavBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    // The top margin equals kShadowHeight, so the buttons start just below the shade that
    // paintEvent draws.
    layout->setContentsMargins(8, kShadowHeight, 8, 4);
    layout->setSpacing(0);
    // Like the sidebar's items: the arrows stay in the bar.
    auto* arrows = new ArrowKeyGroup(Qt::Horizontal, this);
    for (const TabNavigation::Destination& tab : TabNavigation::destinations()) {
        if (tab.index == TabNavigation::kAuthenticator)
            continue;
        auto* button = new NavItemButton(tab.icon, NavItemButton::Arrangement::IconAboveLabel,
                                         QStringLiteral("bottomNavItem") + tab.name);
        const int index = tab.index;
        // The click selects nothing by itself; an empty m_onSelect makes it do nothing at all.
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            if (m_onSelect)
                m_onSelect(index);
        });
        // A stretch factor of 1 for every button splits the width evenly among them.
        layout->addWidget(button, 1);
        arrows->add(button);
        m_items.append({button, tab});
    }
    // Run once all items exist; an index with no item, such as the authenticator's, leaves every
    // button unselected.
    setCurrentIndex(currentIndex);
    retranslate();
}

void BottomNavBar::setCurrentIndex(int index)
{
    m_currentIndex = index;
    for (const Item& item : std::as_const(m_items))
        item.button->setSelected(item.tab.index == index);
}

NavItemButton* BottomNavBar::currentItem() const
{
    // Returns null when the current tab has no item in the bar, as with the authenticator.
    for (const Item& item : m_items) {
        if (item.tab.index == m_currentIndex)
            return item.button;
    }
    return nullptr;
}

void BottomNavBar::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    // Each tab's label is a pointer to a member function of AppLocalizations, called on the
    // messages of this widget.
    for (const Item& item : std::as_const(m_items))
        item.button->setText((messages.*item.tab.label)());
}

void BottomNavBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void BottomNavBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::surface());
    // A soft shade under the top edge lifts the bar off the page above it.
    QLinearGradient shade(0, 0, 0, kShadowHeight);
    shade.setColorAt(0, AppColors::withAlpha(QColor(Qt::black), 0.10));
    shade.setColorAt(1, AppColors::withAlpha(QColor(Qt::black), 0.0));
    painter.fillRect(QRect(0, 0, width(), kShadowHeight), shade);
}
