/*
 * Draws a round button by hand: a filled disc at the top centre, a fingerprint scaled with the
 * disc, and the button text centred below a fixed gap. Only the disc follows setDiameter; the
 * label keeps the font's height, so labelHeight gives the owner the part that does not shrink.
 */
#include "screens/lock/biometric_badge.h"

#include "ui/controls/round_disc.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QPainter>

namespace {

// The icon size at the full kDiameter; paintEvent scales it with the disc, so a 30 px disc gets a
// 32 * 30 / 60 = 16 px icon.
constexpr int kBiometricIconSize = 32;
constexpr int kLabelGap = 8;

} // namespace

BiometricBadge::BiometricBadge(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFont(AppTheme::font(TextRole::Label));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BiometricBadge::setDiameter(int diameter)
{
    // An unchanged diameter skips the geometry update and the repaint.
    if (m_diameter == diameter)
        return;
    m_diameter = diameter;
    updateGeometry();
    update();
}

int BiometricBadge::labelHeight() const
{
    return kLabelGap + QFontMetrics(font()).height();
}

QSize BiometricBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // As wide as the disc or the text plus 8 px, whichever is larger, and as tall as the disc plus
    // the gap and one line of text.
    return {qMax(m_diameter, metrics.horizontalAdvance(text()) + 8), m_diameter + labelHeight()};
}

bool BiometricBadge::hitButton(const QPoint& position) const
{
    // The whole widget counts, so a click on the label presses the button as well as one on the
    // disc.
    return rect().contains(position);
}

void BiometricBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc((width() - m_diameter) / 2.0, 0, m_diameter, m_diameter);
    QColor fill = AppColors::primaryContainer();
    // Pressed darkens more than hovered: 112 against 105 percent.
    if (isDown())
        fill = fill.darker(112);
    else if (underMouse())
        fill = fill.darker(105);
    paintRoundDisc(painter, disc, fill);
    const qreal iconSize = kBiometricIconSize * m_diameter / qreal(kDiameter);
    const QRectF icon(disc.center().x() - iconSize / 2.0, disc.center().y() - iconSize / 2.0, iconSize, iconSize);
    AppIcons::paint(&painter, icon, AppIcon::Fingerprint, AppColors::primary());

    painter.setPen(AppColors::primary());
    painter.setFont(font());
    painter.drawText(QRectF(0, m_diameter + kLabelGap, width(), height() - m_diameter - kLabelGap),
                     Qt::AlignHCenter | Qt::AlignTop, text());
}
