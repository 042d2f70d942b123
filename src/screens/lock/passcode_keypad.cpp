/*
 * Lays out ten digit keys and a backspace key in a 3 by 4 grid and turns their clicks into
 * digitPressed and backspacePressed signals. placeKeys positions every key by hand at
 * construction, on each resize and whenever scalability changes. A scalable keypad shrinks keys
 * and gaps together, down to 0.4 of their natural size, and keeps the grid centred. typedDigit
 * lets the owner map typed keys to the same digits the buttons send.
 */
#include "screens/lock/passcode_keypad.h"

#include "app_localizations.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/arrow_key_group.h"
#include "ui/controls/round_disc.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kColumns = 3;
constexpr int kRows = 4;
// A scalable keypad still keeps its keys large enough to hit.
constexpr qreal kKeypadSmallestScale = 0.4;

// One round key of the keypad: a digit or the backspace icon on a soft disc.
class PasscodeKey : public QAbstractButton
{
public:
    PasscodeKey(const QString& digit, QWidget* parent) : QAbstractButton(parent), m_digit(digit)
    {
        setText(digit);
        setAccessibleName(digit);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    // The backspace key has no text; paintEvent draws an icon instead, and its accessible name
    // comes from the localized string.
    explicit PasscodeKey(QWidget* parent) : PasscodeKey(QString(), parent)
    {
        m_backspace = true;
        AccessibleControl::nameAfter(this, &AppLocalizations::lockKeypadBackspace);
    }

protected:
    bool hitButton(const QPoint& position) const override
    {
        // Only presses inside the round disc count. On a 64 by 64 key, the corner point (0, 0)
        // lies 32 and 32 from the centre, which squares to 2048 against a squared radius of 1024,
        // so it misses.
        const QPointF centre = QRectF(rect()).center();
        const qreal radius = qMin(width(), height()) / 2.0;
        const QPointF offset = position - centre;
        return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(width(), height());
        // The disc is the largest centred square, so a key given a non-square rect still draws
        // round.
        const QRectF disc((width() - side) / 2.0, (height() - side) / 2.0, side, side);

        QColor fill = AppColors::surfaceContainer();
        if (isDown())
            fill = AppColors::primaryContainer();
        else if (underMouse())
            fill = fill.darker(104);
        paintRoundDisc(painter, disc, fill);

        const QColor content =
            isEnabled() ? AppColors::onSurface() : AppColors::withAlpha(AppColors::onSurface(), 0.38);
        if (m_backspace) {
            const qreal iconSide = side * 0.36;
            const QRectF iconRect(disc.center().x() - iconSide / 2, disc.center().y() - iconSide / 2, iconSide,
                                  iconSide);
            AppIcons::paint(&painter, iconRect, AppIcon::Backspace, content);
            return;
        }
        QFont digitFont = font();
        // The digit is about a third of the disc: 22 px on a 64 px key, and never under 8 px
        // however far the keypad shrinks.
        digitFont.setPixelSize(qMax(8, qRound(side * 0.34)));
        digitFont.setWeight(QFont::Medium);
        painter.setFont(digitFont);
        painter.setPen(content);
        painter.drawText(disc, Qt::AlignCenter, m_digit);
    }

private:
    QString m_digit;
    bool m_backspace = false;
};

} // namespace

PasscodeKeypad::PasscodeKeypad(int keyDiameter, int gap, QWidget* parent)
    : QWidget(parent), m_keyDiameter(keyDiameter), m_gap(gap), m_backspaceKey(new PasscodeKey(this))
{
    setObjectName(QStringLiteral("passcodeKeypad"));
    // Keys are created and stored in digit order, so m_digitKeys[d] is the key for d; the tab
    // order, the arrows and placeKeys all index it that way.
    for (int digit = 0; digit <= 9; ++digit) {
        const QString text = QString::number(digit);
        auto* key = new PasscodeKey(text, this);
        key->setObjectName(QStringLiteral("passcodeKey") + text);
        // The digit goes out as its ASCII character, the same form typedDigit returns.
        const char character = static_cast<char>('0' + digit);
        connect(key, &QAbstractButton::clicked, this, [this, character] { emit digitPressed(character); });
        m_digitKeys.append(key);
    }
    m_backspaceKey->setObjectName(QStringLiteral("passcodeKeyBackspace"));
    connect(m_backspaceKey, &QAbstractButton::clicked, this, &PasscodeKeypad::backspacePressed);
    // Tab walks the keys in reading order, so the keyboard meets 1 first and backspace last.
    QWidget* previous = m_digitKeys[1];
    for (int digit : {2, 3, 4, 5, 6, 7, 8, 9, 0}) {
        setTabOrder(previous, m_digitKeys[digit]);
        previous = m_digitKeys[digit];
    }
    setTabOrder(previous, m_backspaceKey);
    // The arrows walk the keys as they stand, and stop at the keypad's edges and its empty place.
    auto* arrows = new ArrowKeyGroup(this);
    for (int digit = 1; digit <= 9; ++digit)
        arrows->add(m_digitKeys[digit], (digit - 1) / kColumns, (digit - 1) % kColumns);
    arrows->add(m_digitKeys[0], 3, 1);
    arrows->add(m_backspaceKey, 3, 2);
    // The keys follow the reading order of the rows whatever the layout direction, as on a phone.
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    placeKeys();
}

void PasscodeKeypad::setScalable(bool scalable)
{
    // updateGeometry makes the layout read the changed minimumSizeHint, and placeKeys applies the
    // new scale at once.
    m_scalable = scalable;
    updateGeometry();
    placeKeys();
}

std::optional<char> PasscodeKeypad::typedDigit(const QKeyEvent& event)
{
    const QString text = event.text();
    // The text must be exactly one character from '0' to '9'. A shifted digit key yields a symbol
    // and fails, and a held key's repeats are dropped, so each press gives at most one digit.
    if (event.isAutoRepeat() || text.size() != 1 || text.front() < u'0' || text.front() > u'9')
        return std::nullopt;
    return static_cast<char>(text.front().unicode());
}

QAbstractButton* PasscodeKeypad::digitKey(int digit) const
{
    // QList::value returns null for an index outside 0 to 9 rather than failing.
    return m_digitKeys.value(digit);
}

QAbstractButton* PasscodeKeypad::backspaceKey() const
{
    return m_backspaceKey;
}

int PasscodeKeypad::keyDiameter() const
{
    // This reads a placed key rather than m_keyDiameter, because placeKeys may have scaled it.
    return m_digitKeys.first()->width();
}

QSize PasscodeKeypad::sizeHint() const
{
    // With the quick-search panel's 64 px keys and 16 px gaps this is 3*64 + 2*16 = 224 wide and
    // 4*64 + 3*16 = 304 high.
    return {kColumns * m_keyDiameter + (kColumns - 1) * m_gap, kRows * m_keyDiameter + (kRows - 1) * m_gap};
}

QSize PasscodeKeypad::minimumSizeHint() const
{
    if (!m_scalable)
        return sizeHint();
    // Scaling the QSize rounds each side, so 224 by 304 gives 90 by 122.
    return sizeHint() * kKeypadSmallestScale;
}

void PasscodeKeypad::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeKeys();
}

void PasscodeKeypad::placeKeys()
{
    const QSize natural = sizeHint();
    qreal scale = 1.0;
    if (m_scalable) {
        // The smaller ratio of space to natural size decides, capped at 1 and floored at 0.4. A
        // fixed keypad keeps scale 1 and is only centred.
        scale = std::min({1.0, qreal(width()) / natural.width(), qreal(height()) / natural.height()});
        scale = qMax(scale, kKeypadSmallestScale);
    }
    // For example, 224 by 152 of space gives scale 0.5: keys of 32 and gaps of 8, making a grid
    // 112 wide and 152 high that starts 56 from the left and 0 from the top.
    const int key = qRound(m_keyDiameter * scale);
    const qreal gap = m_gap * scale;
    const qreal left = (width() - (kColumns * key + (kColumns - 1) * gap)) / 2.0;
    const qreal top = (height() - (kRows * key + (kRows - 1) * gap)) / 2.0;
    const auto place = [&](QWidget* widget, int row, int column) {
        widget->setGeometry(qRound(left + column * (key + gap)), qRound(top + row * (key + gap)), key, key);
    };
    for (int digit = 1; digit <= 9; ++digit)
        place(m_digitKeys[digit], (digit - 1) / kColumns, (digit - 1) % kColumns);
    place(m_digitKeys[0], 3, 1);
    place(m_backspaceKey, 3, 2);
}
