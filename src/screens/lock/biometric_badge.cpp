#include "screens/lock/biometric_badge.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/controls/round_disc.h"

#include <QPainter>

namespace {

constexpr int kBadgeDiameter = 60;
constexpr int kIconSize = 32;
constexpr int kLabelGap = 8;

} // namespace

BiometricBadge::BiometricBadge(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFont(AppTheme::font(TextRole::Label));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BiometricBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {qMax(kBadgeDiameter, metrics.horizontalAdvance(text()) + 8), kBadgeDiameter + kLabelGap + metrics.height()};
}

bool BiometricBadge::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void BiometricBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc((width() - kBadgeDiameter) / 2.0, 0, kBadgeDiameter, kBadgeDiameter);
    QColor fill = AppColors::primaryContainer();
    if (isDown())
        fill = fill.darker(112);
    else if (underMouse())
        fill = fill.darker(105);
    paintRoundDisc(painter, disc, fill, hasFocus());
    const QRectF icon(disc.center().x() - kIconSize / 2.0, disc.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
    AppIcons::paint(&painter, icon, AppIcon::Fingerprint, AppColors::primary());

    painter.setPen(AppColors::primary());
    painter.setFont(font());
    painter.drawText(QRectF(0, kBadgeDiameter + kLabelGap, width(), height() - kBadgeDiameter - kLabelGap),
                     Qt::AlignHCenter | Qt::AlignTop, text());
}
