/*
 * Draws a black background, then the latest camera frame scaled to cover the view, then a rounded
 * aiming square centred in the view, and finally the hint near the bottom when one is set. Each
 * setter stores its value and schedules a repaint.
 */
#include "ui/qr_scanner/qr_camera_view.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QPainter>

QrCameraView::QrCameraView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qrCameraView"));
    // Opaque painting holds because paintEvent fills the whole rect black before drawing anything
    // else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QrCameraView::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void QrCameraView::setHint(const QString& hint)
{
    m_hint = hint;
    update();
}

void QrCameraView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isNull()) {
        // Covering crops instead of letterboxing. A 640x480 frame in a 300x400 view scales to
        // 533x400 and is placed at x -116, so both sides are cut evenly.
        const QSize covered = m_frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_frame);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF aim((width() - kFrameSide) / 2.0, (height() - kFrameSide) / 2.0, kFrameSide, kFrameSide);
    painter.setPen(QPen(AppColors::withAlpha(AppColors::primary(), 0.6), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(aim, 12, 12);

    if (m_hint.isEmpty())
        return;
    painter.setFont(AppTheme::font(TextRole::BodyStrong));
    const QRect hintArea(24, 0, width() - 48, height() - 40);
    const int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap;
    // The hint is drawn twice, first in translucent black one pixel down and right. This keeps the
    // white text readable over a bright picture.
    painter.setPen(QColor(0, 0, 0, 180));
    painter.drawText(hintArea.translated(1, 1), flags, m_hint);
    painter.setPen(Qt::white);
    painter.drawText(hintArea, flags, m_hint);
}
