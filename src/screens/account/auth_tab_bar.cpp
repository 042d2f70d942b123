/*
 * A row of two equally stretched push buttons on a rounded surface-coloured background. Each click
 * passes its fixed index to the constructor's callback. The bar never changes its selection by
 * itself: the owner calls setSelectedIndex(), which only restyles the buttons. Texts are set again
 * on a language change.
 */
#include "screens/account/auth_tab_bar.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/widget_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

AuthTabBar::AuthTabBar(int selectedIndex, std::function<void(int index)> onTabChanged, QWidget* parent)
    : QWidget(parent), m_selectedIndex(selectedIndex)
{
    setObjectName(QStringLiteral("authTabBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // Object names in index order: 0 is Login and 1 is Register. The same order holds for
    // retranslate().
    const QLatin1String names[] = {QLatin1String("authTabLogin"), QLatin1String("authTabRegister")};
    for (int index = 0; index < 2; ++index) {
        m_tabs[index] = new QPushButton;
        m_tabs[index]->setObjectName(names[index]);
        m_tabs[index]->setMinimumHeight(40);
        layout->addWidget(m_tabs[index], 1);
        // The index is captured by value, so each button reports its own tab even after the loop
        // ends.
        connect(m_tabs[index], &QPushButton::clicked, this, [onTabChanged, index] { onTabChanged(index); });
    }
    retranslate();
    restyle();
}

// Does not call the callback, so setting the index from within it cannot loop.
void AuthTabBar::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    restyle();
}

void AuthTabBar::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    m_tabs[0]->setText(messages.loginTab());
    m_tabs[1]->setText(messages.registerTab());
}

void AuthTabBar::restyle()
{
    // An index outside 0 and 1 leaves both tabs shown as unselected.
    for (int index = 0; index < 2; ++index)
        WidgetStyles::setSegment(m_tabs[index], index == m_selectedIndex);
}

void AuthTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::surfaceVariant());
    // The 12-unit corner radius matches the 4-pixel inset of the buttons, which sit inside this
    // drawn background.
    painter.drawRoundedRect(rect(), 12, 12);
}

void AuthTabBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
