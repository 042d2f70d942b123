/*
 * Builds the app's light look and installs it. The palette is filled from AppColors roles, and the
 * style sheet is written with {token} placeholders that resolveTokens replaces with CSS colours
 * taken from the same roles. applyTo installs the proxy style, palette, body font, style sheet and
 * focus ring in that order. The static helpers give role-based fonts, per-widget text colours and
 * button variants; variants are set through a "variant" property that the sheet's selectors match.
 */
#include "ui/theme/app_theme.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_style.h"
#include "ui/theme/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace {

// Shared by the application font and TextRole::Body, so font(TextRole::Body) has the same size as
// the application font.
constexpr int kBodyPixelSize = 14;

QPalette lightPalette()
{
    using namespace AppColors;
    // setColor without a group sets every group, so the Disabled overrides below must come after
    // the plain assignments or they would be overwritten.
    QPalette palette;
    palette.setColor(QPalette::Window, pageBackground());
    palette.setColor(QPalette::WindowText, onSurface());
    palette.setColor(QPalette::Base, surface());
    palette.setColor(QPalette::AlternateBase, surfaceContainer());
    palette.setColor(QPalette::Text, onSurface());
    palette.setColor(QPalette::PlaceholderText, onSurfaceVariant());
    palette.setColor(QPalette::Button, surface());
    palette.setColor(QPalette::ButtonText, onSurface());
    palette.setColor(QPalette::BrightText, onPrimary());
    palette.setColor(QPalette::Highlight, primary());
    palette.setColor(QPalette::HighlightedText, onPrimary());
    palette.setColor(QPalette::Link, primary());
    palette.setColor(QPalette::LinkVisited, primaryPressed());
    palette.setColor(QPalette::ToolTipBase, inverseSurface());
    palette.setColor(QPalette::ToolTipText, inverseOnSurface());
    palette.setColor(QPalette::Light, surface());
    palette.setColor(QPalette::Midlight, surfaceContainer());
    palette.setColor(QPalette::Mid, outlineVariant());
    palette.setColor(QPalette::Dark, outline());
    palette.setColor(QPalette::Shadow, withAlpha(QColor(Qt::black), 0.3));

    // The same 0.38 fade as the disabledContent token and disabled icons, so disabled text and
    // icons match.
    const QColor disabledText = withAlpha(onSurface(), 0.38);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(onSurface(), 0.12));
    palette.setColor(QPalette::Disabled, QPalette::Base, surfaceContainer());
    return palette;
}

// Colours come in as tokens such as {primary} so the sheet reads like the rules it describes and
// the palette stays the only place that holds values.
QString resolveTokens(QString sheet)
{
    using namespace AppColors;
    // Each name is matched with its braces, so "{primary}" cannot match inside "{primaryHover}"; a
    // placeholder with no entry here stays in the sheet as written.
    const std::pair<const char*, QColor> tokens[] = {
        {"primary", primary()},
        {"primaryHover", primaryHover()},
        {"primaryPressed", primaryPressed()},
        {"primaryHoverLayer", withAlpha(primary(), 0.08)},
        {"primaryPressedLayer", withAlpha(primary(), 0.14)},
        {"primaryContainer", primaryContainer()},
        {"onPrimary", onPrimary()},
        {"onPrimaryContainer", onPrimaryContainer()},
        {"surface", surface()},
        {"surfaceContainer", surfaceContainer()},
        {"onSurface", onSurface()},
        {"onSurfaceVariant", onSurfaceVariant()},
        {"outline", outline()},
        {"outlineVariant", outlineVariant()},
        {"hoverLayer", withAlpha(onSurface(), 0.08)},
        {"pressedLayer", withAlpha(onSurface(), 0.12)},
        {"disabledContent", withAlpha(onSurface(), 0.38)},
        {"disabledContainer", withAlpha(onSurface(), 0.12)},
        {"scrollHandle", withAlpha(onSurface(), 0.28)},
        {"scrollHandleHover", withAlpha(onSurface(), 0.45)},
        {"error", error()},
        {"errorHover", errorHover()},
        {"errorHoverLayer", withAlpha(error(), 0.08)},
        {"onError", onError()},
        {"inverseSurface", inverseSurface()},
        {"inverseOnSurface", inverseOnSurface()},
    };
    for (const auto& [name, color] : tokens)
        sheet.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), AppTheme::cssColor(color));
    return sheet;
}

// Heights add up to the combo box's kFieldHeight: 22 min-height + 16 vertical padding + 2 border
// pixels = 40, and a button radius of 19 is about half of that. The focused field's padding drops
// by 1 as its border grows to 2 (2 + 7 = 1 + 8), so the text does not move when focus arrives. The
// [variant] selectors match the property set by setButtonVariant.
constexpr auto kStyleSheet = uR"(
/* A focused button looks as it does unfocused: the focus ring around it shows the focus, once.
   With a text alignment the style sheet lays out icon and label itself, as one group that mirrors
   whole in right-to-left layouts; without one the label is pushed to the far edge there. */
QPushButton {
    min-height: 22px; padding: 8px 20px; border-radius: 19px; font-weight: 600; text-align: center;
    border: 1px solid {outline}; background: transparent; color: {primary};
}
QPushButton:hover { background: {primaryHoverLayer}; }
QPushButton:pressed { background: {primaryPressedLayer}; }
QPushButton:disabled { color: {disabledContent}; border-color: {disabledContainer}; background: transparent; }

QPushButton[variant="filled"] { background: {primary}; color: {onPrimary}; border: 1px solid {primary}; }
QPushButton[variant="filled"]:hover { background: {primaryHover}; border-color: {primaryHover}; }
QPushButton[variant="filled"]:pressed { background: {primaryPressed}; border-color: {primaryPressed}; }
QPushButton[variant="tonal"] { background: {primaryContainer}; color: {onPrimaryContainer}; border: 1px solid {primaryContainer}; }
QPushButton[variant="tonal"]:hover { border-color: {primary}; }
QPushButton[variant="destructive"] { background: {error}; color: {onError}; border: 1px solid {error}; }
QPushButton[variant="destructive"]:hover,
QPushButton[variant="destructive"]:pressed { background: {errorHover}; border-color: {errorHover}; }
QPushButton[variant="filled"]:disabled, QPushButton[variant="tonal"]:disabled,
QPushButton[variant="destructive"]:disabled {
    background: {disabledContainer}; color: {disabledContent}; border-color: transparent;
}
QPushButton[variant="text"], QPushButton[variant="destructiveText"] {
    border: 1px solid transparent; padding: 8px 12px;
}
QPushButton[variant="destructiveText"] { color: {error}; }
QPushButton[variant="destructiveText"]:hover { background: {errorHoverLayer}; }
QPushButton[variant="text"]:disabled, QPushButton[variant="destructiveText"]:disabled { color: {disabledContent}; }

IconButton { border: none; border-radius: 19px; padding: 8px; background: transparent; }
IconButton:hover, IconButton:focus { background: {hoverLayer}; }
IconButton:pressed { background: {pressedLayer}; }

QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox {
    background: {surface}; color: {onSurface}; border: 1px solid {outline}; border-radius: 8px;
    padding: 8px 12px; selection-background-color: {primary}; selection-color: {onPrimary};
}
QLineEdit, QSpinBox { min-height: 22px; }
QLineEdit:hover, QPlainTextEdit:hover, QTextEdit:hover, QSpinBox:hover { border-color: {onSurface}; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus {
    border: 2px solid {primary}; padding: 7px 11px;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QSpinBox:disabled {
    color: {disabledContent}; border-color: {disabledContainer}; background: {surfaceContainer};
}
QLineEdit[error="true"], QPlainTextEdit[error="true"] { border-color: {error}; }
/* The combo box itself is drawn by AppStyle: a style sheet rule on it would hide its arrow. */
QComboBox QAbstractItemView {
    background: {surface}; border: 1px solid {outlineVariant}; padding: 4px;
    selection-background-color: {hoverLayer}; selection-color: {onSurface}; outline: none;
}

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget#qt_scrollarea_viewport,
QScrollArea > QWidget#qt_scrollarea_viewport > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: {scrollHandle}; border-radius: 3px; }
QScrollBar::handle:hover { background: {scrollHandleHover}; }
QScrollBar::handle:vertical { min-height: 32px; width: 6px; }
QScrollBar::handle:horizontal { min-width: 32px; height: 6px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QToolTip { color: {inverseOnSurface}; background: {inverseSurface}; border: none; padding: 4px 8px; }

QMenu { background: {surface}; border: 1px solid {outlineVariant}; padding: 4px; }
QMenu::item { padding: 8px 24px 8px 16px; border-radius: 4px; color: {onSurface}; }
QMenu::item:selected { background: {hoverLayer}; }
QMenu::item:disabled { color: {disabledContent}; }
QMenu::separator { height: 1px; background: {outlineVariant}; margin: 4px 8px; }
)";

} // namespace

// Private, so lightTheme is the only way to obtain a theme.
AppTheme::AppTheme(const QPalette& palette) : m_palette(palette) {}

AppTheme AppTheme::lightTheme()
{
    return AppTheme(lightPalette());
}

QString AppTheme::styleSheet() const
{
    // Resolved again on every call; nothing is cached.
    return resolveTokens(QString::fromUtf16(kStyleSheet));
}

void AppTheme::applyTo(QApplication& application) const
{
    // Fusion underneath follows the palette faithfully on every desktop, so the product looks the
    // same under GNOME, KDE and the offscreen platform used by tests.
    QApplication::setStyle(new AppStyle);
    QApplication::setPalette(m_palette);
    // Starts from the current application font, so only the pixel size changes and the system
    // family stays.
    QFont base = QApplication::font();
    base.setPixelSize(kBodyPixelSize);
    QApplication::setFont(base);
    // Installed after the palette and font, once the colours and sizes it builds on are in place.
    application.setStyleSheet(styleSheet());
    FocusRing::installOn(application);
}

QString AppTheme::cssColor(const QColor& color)
{
    // Opaque colours become "#rrggbb"; any other alpha is written as a 0–255 integer, so onSurface
    // at 0.08 gives rgba with an alpha of about 20.
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QFont AppTheme::font(int pixelSize, QFont::Weight weight)
{
    // Starts from the Body font, so it keeps the application's family and only the size and weight
    // change.
    QFont font = AppTheme::font(TextRole::Body);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont AppTheme::font(TextRole role)
{
    // A role with no case here returns the application font unchanged.
    QFont font = QApplication::font();
    const auto set = [&font](int pixelSize, QFont::Weight weight) {
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
    };
    switch (role) {
    case TextRole::Headline:
        set(24, QFont::Bold);
        break;
    case TextRole::Title:
        set(20, QFont::DemiBold);
        break;
    case TextRole::TitleSmall:
        set(16, QFont::DemiBold);
        break;
    case TextRole::Body:
        set(kBodyPixelSize, QFont::Normal);
        break;
    case TextRole::BodyStrong:
        set(kBodyPixelSize, QFont::DemiBold);
        break;
    case TextRole::Label:
        set(13, QFont::Medium);
        break;
    case TextRole::Caption:
        set(12, QFont::Normal);
        break;
    }
    return font;
}

void AppTheme::setTextRole(QWidget* widget, TextRole role)
{
    // Replaces the widget's font as a whole, including any size or weight set on it earlier.
    widget->setFont(font(role));
}

void AppTheme::setTextColor(QWidget* widget, const QColor& color)
{
    // Sets both roles so that labels, which use WindowText, and text widgets, which use Text,
    // follow the colour.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void AppTheme::setButtonVariant(QAbstractButton* button, ButtonVariant variant)
{
    const auto name = [variant] {
        switch (variant) {
        case ButtonVariant::Outlined:
            // Outlined stores an empty string, which no [variant] selector matches, so only the
            // base QPushButton rules apply.
            return QString();
        case ButtonVariant::Filled:
            return QStringLiteral("filled");
        case ButtonVariant::Tonal:
            return QStringLiteral("tonal");
        case ButtonVariant::Text:
            return QStringLiteral("text");
        case ButtonVariant::Destructive:
            return QStringLiteral("destructive");
        case ButtonVariant::DestructiveText:
            return QStringLiteral("destructiveText");
        }
        // Reached only for values outside the enum; they look Outlined.
        return QString();
    }();
    button->setProperty("variant", name);
    // Property selectors are evaluated at polish time only.
    button->style()->unpolish(button);
    button->style()->polish(button);
    // Repaints the button in its new variant at once.
    button->update();
}
