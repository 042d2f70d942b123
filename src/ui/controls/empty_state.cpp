/*
 * Builds a centred column of an icon badge, a title and an optional subtitle. Stretches above and
 * below the group keep it in the vertical middle of whatever height the widget gets. The
 * constructor lays out the child widgets first and then passes its arguments through the same
 * public setters that later changes use, so both paths behave alike.
 */
#include "ui/controls/empty_state.h"

#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Side of the badge. The 44 px icon inside it leaves (88 - 44) / 2 = 22 px on every side.
constexpr int kBadgeSize = 88;
constexpr int kStateIconSize = 44;

// Creates a TextLabel owned by parent, centred horizontally and aligned to the top so that wrapped
// lines start from the top.
TextLabel* centredLabel(QWidget* parent, const QString& objectName, TextRole role, const QColor& color)
{
    auto* label = new TextLabel(role, color, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

} // namespace

EmptyState::EmptyState(AppIcon icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_icon(new QLabel(this)),
      m_title(centredLabel(this, QStringLiteral("emptyStateTitle"), TextRole::TitleSmall, AppColors::onSurface())),
      m_subtitle(
          centredLabel(this, QStringLiteral("emptyStateSubtitle"), TextRole::Body, AppColors::onSurfaceVariant()))
{
    setObjectName(QStringLiteral("emptyState"));
    m_icon->setFixedSize(kBadgeSize, kBadgeSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 32, 24, 32);
    layout->setSpacing(8);
    layout->addStretch();
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addStretch();

    setIcon(icon);
    setTitle(title);
    setSubtitle(subtitle);
}

void EmptyState::setIcon(AppIcon icon)
{
    // Renders the badge at the widget's device pixel ratio as it stands at this call.
    m_icon->setPixmap(AppIcons::badgePixmap(
        {icon, kBadgeSize, kStateIconSize, AppColors::surfaceVariant(), AppColors::onSurfaceVariant()},
        devicePixelRatioF()));
}

void EmptyState::setTitle(const QString& title)
{
    m_title->setText(title);
}

void EmptyState::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // An empty subtitle hides its label, so the layout gives it no room.
    m_subtitle->setVisible(!subtitle.isEmpty());
}
