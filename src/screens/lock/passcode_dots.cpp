/*
 * Draws a row of passcode dots, one filled for each entered digit, and gives screen readers the
 * count each time it changes. shake runs a QVariantAnimation whose value is the row's sideways
 * offset, which paintEvent adds to the row's centred position; when the animation finishes, the
 * offset goes back to zero.
 */
#include "screens/lock/passcode_dots.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/lock/passcode_entry.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/ui_animations.h"
#include "ui/theme/app_colors.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kShakeMilliseconds = 500;
constexpr qreal kShakeDistance = 10;
// The elastic curve swings to both sides of the row's place, so the row keeps room on both.
constexpr int kShakeRoom = 12;

} // namespace

PasscodeDots::PasscodeDots(int diameter, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_shake(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    AccessibleControl::setRole(this, QAccessible::StaticText);
    AccessibleControl::nameAfter(this, &AppLocalizations::settingsImportVerifyPasscodeFieldLabel);
    tellCount();
    m_shake->setDuration(kShakeMilliseconds);
    m_shake->setStartValue(0.0);
    m_shake->setEndValue(kShakeDistance);
    m_shake->setEasingCurve(QEasingCurve::InElastic);
    connect(m_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_offset = value.toReal();
        update();
    });
    // Reset on finish so the row ends exactly in place, whatever value the curve's last frame
    // gave.
    connect(m_shake, &QVariantAnimation::finished, this, [this] {
        m_offset = 0;
        update();
    });
}

void PasscodeDots::setFilledCount(int count)
{
    // Out-of-range counts are clamped, so 9 becomes kLength and -1 becomes 0. An unchanged count
    // returns early, so the reader is not told the same count again and nothing repaints.
    const int bounded = qBound(0, count, PasscodeEntry::kLength);
    if (bounded == m_filled)
        return;
    m_filled = bounded;
    tellCount();
    update();
}

void PasscodeDots::tellCount()
{
    // The dots show nothing but a count, so that is what a screen reader hears after each digit.
    setAccessibleDescription(LocalizationsHolder::of(this).lockPasscodeDigitsEntered(m_filled, PasscodeEntry::kLength));
}

void PasscodeDots::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        tellCount();
    QWidget::changeEvent(event);
}

void PasscodeDots::shake()
{
    // Stopping first makes a shake that starts during a running one begin again from the start of
    // the curve.
    m_shake->stop();
    m_shake->setDuration(kShakeMilliseconds);
    UiAnimations::start(m_shake);
}

QSize PasscodeDots::sizeHint() const
{
    const int spacing = m_diameter;
    // The width leaves kShakeRoom on each side for the swing. For six dots of diameter 14 that is
    // 84 + 70 + 24 = 178 wide, and 14 + 4 = 18 high.
    return {PasscodeEntry::kLength * m_diameter + (PasscodeEntry::kLength - 1) * spacing + 2 * kShakeRoom,
            m_diameter + 4};
}

void PasscodeDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal spacing = m_diameter;
    const qreal rowWidth = PasscodeEntry::kLength * m_diameter + (PasscodeEntry::kLength - 1) * spacing;
    // The row is centred in whatever width it gets, then moved by the current shake offset.
    const qreal left = (width() - rowWidth) / 2.0 + m_offset;
    const qreal top = (height() - m_diameter) / 2.0;
    const qreal border = 2;
    for (int index = 0; index < PasscodeEntry::kLength; ++index) {
        const QRectF dot(left + index * (m_diameter + spacing), top, m_diameter, m_diameter);
        if (index < m_filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::primary());
            painter.drawEllipse(dot);
        } else {
            painter.setPen(QPen(AppColors::outline(), border));
            painter.setBrush(Qt::NoBrush);
            // A pen stroke is centred on the ellipse's edge, so the outline is inset by half its
            // width to keep a hollow dot inside the same square as a filled one.
            painter.drawEllipse(dot.adjusted(border / 2, border / 2, -border / 2, -border / 2));
        }
    }
}
