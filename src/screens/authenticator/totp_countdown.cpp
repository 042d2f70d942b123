/*
 * Draws a thin progress bar along the top edge and a localized seconds-left caption under it for a
 * code's period. setRemaining derives the fill fraction and the warning state, repaints, and
 * re-renders the caption, which changeEvent also refreshes on a language change. In the warning
 * state both the bar and the caption switch to the warning color.
 */
#include "screens/authenticator/totp_countdown.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Height of the painted bar; the layout's top margin leaves this much room above the caption, plus
// 6 pixels of gap.
constexpr int kBarHeight = 4;

} // namespace

TotpCountdown::TotpCountdown(QWidget* parent)
    : QWidget(parent), m_text(new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant()))
{
    m_text->setObjectName(QStringLiteral("totpRemainingText"));
    auto* layout = new QVBoxLayout(this);
    // The bar is painted, not a child widget, so the caption is pushed below it by the top margin
    // alone.
    layout->setContentsMargins(0, kBarHeight + 6, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_text);
}

void TotpCountdown::setRemaining(int secondsLeft, int period)
{
    // With kWarningBelowSeconds at 6, the values 5 down to 0 are warnings, which matches the last
    // five seconds.
    const bool warning = secondsLeft < kWarningBelowSeconds;
    // Example: 12 seconds of a 30-second period gives 0.4, a bar filled to 40%; a period of 0 or
    // less gives an empty bar instead of a division by zero.
    const double fraction = period > 0 ? qBound(0.0, double(secondsLeft) / period, 1.0) : 0.0;
    // Returns early only once the caption holds text, so the first call fills it even when the
    // values match the defaults of 0 seconds, no fill and no warning.
    if (secondsLeft == m_secondsLeft && fraction == m_fraction && warning == m_warning && !m_text->text().isEmpty())
        return;
    m_secondsLeft = secondsLeft;
    m_fraction = fraction;
    // The text color changes only when the warning state flips, not on every tick.
    if (warning != m_warning) {
        m_warning = warning;
        AppTheme::setTextColor(m_text, warning ? AppColors::warning() : AppColors::onSurfaceVariant());
    }
    retranslate();
    update();
}

QColor TotpCountdown::barColor() const
{
    return m_warning ? AppColors::warning() : AppColors::primary();
}

void TotpCountdown::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TotpCountdown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, 0, width(), kBarHeight);
    painter.setBrush(AppColors::surfaceVariant());
    painter.drawRoundedRect(track, 2, 2);
    // With no fill only the grey track is drawn.
    if (m_fraction <= 0)
        return;
    QRectF fill = track;
    fill.setWidth(track.width() * m_fraction);
    // In a right-to-left layout the fill is anchored to the right edge and shrinks toward it.
    if (layoutDirection() == Qt::RightToLeft)
        fill.moveRight(track.right());
    painter.setBrush(barColor());
    painter.drawRoundedRect(fill, 2, 2);
}

void TotpCountdown::retranslate()
{
    m_text->setText(LocalizationsHolder::of(this).totpRemainingSeconds(m_secondsLeft));
}
