/*
 * Shows a centred placeholder: a round badge holding an icon, a title, and an optional subtitle.
 * The three are stacked between two stretches so the group sits in the middle of whatever height
 * it gets. setIcon paints the badge once into a pixmap rather than on every paint, and the three
 * setters can be called again later to change what is shown.
 */
#include "widgets/empty_state.h"

#include "theme/app_colors.h"
#include "widgets/text_label.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kBadgeSize = 88;
constexpr int kIconSize = 44;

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
    // This stretch and the one at the end share the spare height equally, which centres the group
    // vertically.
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
    // The pixmap is made at the widget's pixel ratio so the circle stays sharp on dense screens.
    const qreal ratio = devicePixelRatioF();
    QPixmap badge(QSize(kBadgeSize, kBadgeSize) * ratio);
    badge.setDevicePixelRatio(ratio);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::surfaceVariant());
    painter.drawEllipse(QRectF(0, 0, kBadgeSize, kBadgeSize));
    // (88 - 44) / 2 = 22 on each side puts the icon in the middle of the badge.
    const qreal inset = (kBadgeSize - kIconSize) / 2.0;
    AppIcons::paint(&painter, QRectF(inset, inset, kIconSize, kIconSize), icon, AppColors::onSurfaceVariant());
    painter.end();
    m_icon->setPixmap(badge);
}

void EmptyState::setTitle(const QString& title)
{
    m_title->setText(title);
}

void EmptyState::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // An empty subtitle hides the label, so no blank line is left under the title.
    m_subtitle->setVisible(!subtitle.isEmpty());
}
