/*
 * Builds a style sheet for one widget and sets it on that widget alone. Colours come from
 * AppColors, written as CSS by AppTheme::cssColor, and sizes come from the shared corner radii and
 * this file's heights. Each setter calls setStyleSheet, which replaces the widget's previous
 * sheet, so if two setters are applied to the same widget only the last one remains. Shapes build
 * on each other: a disc is a tile whose corner is half its side, and the three filled-field kinds
 * go through one private helper that varies only fill, corner, padding and height.
 */
#include "ui/theme/widget_styles.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace WidgetStyles {

namespace {

constexpr int kStyledFieldHeight = 44;
constexpr int kCodeFieldHeight = 56;
constexpr int kProviderButtonHeight = 46;
constexpr int kDangerButtonHeight = 42;
// Code point that setBulletMask writes into the sheet; lineedit-password-character takes a Unicode
// number, and arg writes it in decimal.
constexpr int kBullet = 0x2022; // •

QString css(const QColor& color)
{
    return AppTheme::cssColor(color);
}

// Writes a length with its unit, so 8 becomes "8px".
QString px(int pixels)
{
    return QString::number(pixels) + QStringLiteral("px");
}

// A field without an outline; without a padding of its own it keeps the application's.
void setField(QLineEdit* field, const QColor& fill, int corner, const QString& padding, int minHeight)
{
    // Each part ends in a space, so the optional padding and the min-height added last join onto
    // it without a separator.
    QString rule = QStringLiteral("background: %1; border: none; border-radius: %2; ").arg(css(fill), px(corner));
    // An empty padding writes no padding rule at all, so the field keeps the padding of the
    // application's sheet instead of getting zero.
    if (!padding.isEmpty())
        rule += QStringLiteral("padding: %1; ").arg(padding);
    // The QLineEdit selector keeps these rules on line edits rather than on any other kind of
    // widget beneath the field.
    field->setStyleSheet(QStringLiteral("QLineEdit { %1min-height: %2; }").arg(rule, px(minHeight)));
}

} // namespace

void setDisc(QWidget* widget, int diameter, const QColor& fill, const QColor& text)
{
    // Half the diameter as the corner radius rounds the square into a circle: 40 gives a 40 by 40
    // tile with radius 20. An odd diameter rounds down, so 41 gets radius 20.
    setTile(widget, diameter, diameter / 2, fill, text);
}

void setTile(QWidget* widget, int side, int corner, const QColor& fill, const QColor& text)
{
    // The size is fixed so the corner radius keeps the shape it was chosen for; a layout
    // stretching the widget would turn a disc into a pill.
    widget->setFixedSize(side, side);
    QString sheet = QStringLiteral("background: %1; ").arg(css(fill));
    // An invalid colour, the default, writes no color rule, so the text colour comes from wherever
    // else it is set.
    if (text.isValid())
        sheet += QStringLiteral("color: %1; ").arg(css(text));
    widget->setStyleSheet(sheet + QStringLiteral("border: none; border-radius: %1;").arg(px(corner)));
}

void setChip(QLabel* label, Chip chip, const QColor& fill)
{
    // Picks corner and padding per chip kind. Tag and Note share the small corner, but Note's 10px
    // padding on every side sets it apart as a block.
    const auto [corner, padding] = [chip]() -> std::pair<int, QString> {
        switch (chip) {
        case Chip::Tag:
            return {kCornerSmall, QStringLiteral("2px 8px")};
        case Chip::Pill:
            return {kCornerMedium, QStringLiteral("2px 10px")};
        case Chip::Status:
            return {kCornerLarge, QStringLiteral("4px 10px")};
        case Chip::Note:
            return {kCornerSmall, QStringLiteral("10px")};
        }
        return {};
    }();
    label->setStyleSheet(
        QStringLiteral("background: %1; border-radius: %2; padding: %3;").arg(css(fill), px(corner), padding));
}

void setPanel(QFrame* frame, int corner, const QColor& fill, const QColor& border)
{
    // The sheet selects the frame by #name, so an empty name would give a rule that matches
    // nothing; the assertion stops that in debug builds.
    Q_ASSERT(!frame->objectName().isEmpty());
    QString rule = QStringLiteral("background: %1; ").arg(css(fill));
    if (border.isValid())
        rule += QStringLiteral("border: 1px solid %1; ").arg(css(border));
    // Selecting by object name keeps the fill and border on the frame itself, so its children do
    // not each take a background and border of their own.
    frame->setStyleSheet(QStringLiteral("#%1 { %2border-radius: %3; }").arg(frame->objectName(), rule, px(corner)));
}

void setFilledField(QLineEdit* field, FilledField kind)
{
    switch (kind) {
    case FilledField::Search:
        setField(field, AppColors::surfaceContainer(), kCornerLarge, QStringLiteral("0 8px"), kStyledFieldHeight);
        break;
    case FilledField::Form:
        setField(field, AppColors::surfaceVariant(), kCornerMedium, QStringLiteral("0 12px"), kStyledFieldHeight);
        break;
    case FilledField::Code:
        // Code has no padding of its own and is taller than the other two kinds, 56 against 44.
        setField(field, AppColors::surfaceVariant(), kCornerMedium, QString(), kCodeFieldHeight);
        break;
    }
}

void setOutlineColor(QPushButton* button, const QColor& color)
{
    // %1 fills both colours. The outline's width, style and radius are left to whatever other rule
    // sets them.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(css(color)));
}

void setDangerButton(QPushButton* button)
{
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: %2; "
                                         "padding: 0 16px; min-height: %3; }")
                              .arg(css(AppColors::error()), px(kCornerMedium), px(kDangerButtonHeight)));
}

void setProviderButton(QPushButton* button)
{
    // Only the background changes on hover. The white fill and the outline are the same in every
    // colour scheme.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                         "border-radius: %4; padding: 0 16px; min-height: %5; } "
                                         "QPushButton:hover { background: %6; }")
                              .arg(css(Qt::white), css(AppColors::onSurface()), css(AppColors::outlineVariant()),
                                   px(kCornerMedium), px(kProviderButtonHeight), css(AppColors::surfaceContainer())));
}

void setSegment(QPushButton* button, bool selected)
{
    // An unselected segment is transparent so what lies behind it shows through; the selected one
    // also gets weight 600 against 400.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: %1; background: %2; color: %3; font-weight: %4; }")
            .arg(px(kCornerSmall), selected ? css(AppColors::surface()) : QStringLiteral("transparent"),
                 css(selected ? AppColors::onSurface() : AppColors::onSurfaceVariant()),
                 selected ? QStringLiteral("600") : QStringLiteral("400")));
}

void setLinkBox(QPushButton* button, const QColor& color)
{
    // %2 is used twice, so the border and the text share color; the background is a faint tint of
    // it from withAlpha(color, 0.08).
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: %3; "
                                         "color: %2; padding: 10px 12px; text-align: left; }")
                              .arg(css(AppColors::withAlpha(color, 0.08)), css(color), px(kCornerSmall)));
}

void setChoiceRow(QPushButton* button)
{
    // Sets only alignment and padding, so the button's colours and border stay those of its other
    // rules.
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 12px;"));
}

void setDivider(QFrame* line)
{
    // A line shape is drawn in the text colour; any other frame is a thin filled box.
    const bool drawnLine = line->frameShape() == QFrame::HLine || line->frameShape() == QFrame::VLine;
    line->setStyleSheet(QStringLiteral("%1: %2;").arg(
        drawnLine ? QStringLiteral("color") : QStringLiteral("background"), css(AppColors::outlineVariant())));
}

void setQrBackground(QWidget* widget)
{
    widget->setStyleSheet(QStringLiteral("background: %1;").arg(css(Qt::white)));
}

void setBulletMask(QLineEdit* field)
{
    // The number is written as 8226, which the property reads as a Unicode code point.
    field->setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(kBullet));
}

} // namespace WidgetStyles
