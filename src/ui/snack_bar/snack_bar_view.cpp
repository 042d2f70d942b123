/*
 * Paints one snack bar: a rounded bubble in the background colour of its kind, inset by a margin
 * that holds a soft layered shadow, with the kind's icon and the text laid out inside. The host
 * sizes the widget through preferredWidth() and heightForWidth() and dismisses it on clicked().
 */
#include "ui/snack_bar/snack_bar_view.h"

#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Room around the bubble for its shadow.
constexpr int kShadow = 8;
constexpr int kSnackRadius = 8;
constexpr int kSnackIconSize = 20;
constexpr int kHorizontalPadding = 16;
constexpr int kVerticalPadding = 14;

AppIcon iconFor(SnackBarKind kind)
{
    switch (kind) {
    case SnackBarKind::Success:
        return AppIcon::CheckCircle;
    case SnackBarKind::Warning:
        return AppIcon::Warning;
    case SnackBarKind::Error:
        return AppIcon::ErrorOutline;
    case SnackBarKind::Info:
        break;
    }
    return AppIcon::Info;
}

} // namespace

SnackBarView::SnackBarView(const QString& text, SnackBarKind kind, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_icon(new QLabel(this)),
      m_text(new TextLabel(TextRole::Body, SnackBar::foreground(kind), this))
{
    setObjectName(QStringLiteral("snackBar"));
    // Mouse events on the snack bar are not passed on to the widgets beneath it.
    setAttribute(Qt::WA_NoMousePropagation);
    const QColor foreground = SnackBar::foreground(kind);

    auto* layout = new QHBoxLayout(this);
    // Each margin adds the shadow room to the padding. The content sits 24 px from the left and
    // right edges and 22 px from the top and bottom.
    layout->setContentsMargins(kShadow + kHorizontalPadding, kShadow + kVerticalPadding, kShadow + kHorizontalPadding,
                               kShadow + kVerticalPadding);
    layout->setSpacing(12);

    m_icon->setFixedSize(kSnackIconSize, kSnackIconSize);
    m_icon->setPixmap(
        AppIcons::icon(iconFor(kind), foreground).pixmap(QSize(kSnackIconSize, kSnackIconSize), devicePixelRatio()));
    layout->addWidget(m_icon, 0, Qt::AlignTop);

    m_text->setObjectName(QStringLiteral("snackBarText"));
    m_text->setText(text);
    layout->addWidget(m_text, 1);
}

int SnackBarView::preferredWidth(int minimum, int maximum) const
{
    const QMargins margins = layout()->contentsMargins();
    const int textWidth = m_text->fontMetrics().horizontalAdvance(m_text->text());
    // The natural width holds the margins, the icon, the spacing and the text on one line, plus 2
    // px of slack. For example, 48 + 20 + 12 + a 300 px text + 2 gives 382.
    const int natural = margins.left() + margins.right() + kSnackIconSize + layout()->spacing() + textWidth + 2;
    // When the maximum is below the minimum, the minimum wins, because qBound needs its lower
    // bound not to exceed its upper bound.
    return qBound(minimum, natural, qMax(minimum, maximum));
}

void SnackBarView::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only if the left button is released inside the widget, so pressing and then
    // dragging off cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void SnackBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF bubble = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // Draws four layers at 3.5% black, each 1.5 px wider than the last and shifted 2 px down.
    // Where the layers overlap the shadow darkens toward the bubble. The widest layer reaches 6 px
    // out and 8 px below, which exactly fills the 8 px room.
    for (int layer = 1; layer <= 4; ++layer) {
        const qreal spread = layer * 1.5;
        painter.setBrush(AppColors::withAlpha(QColor(Qt::black), 0.035));
        painter.drawRoundedRect(bubble.adjusted(-spread, -spread + 2, spread, spread + 2), kSnackRadius + spread,
                                kSnackRadius + spread);
    }
    painter.setBrush(SnackBar::background(m_kind));
    painter.drawRoundedRect(bubble, kSnackRadius, kSnackRadius);
}
