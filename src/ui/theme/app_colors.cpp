/*
 * Role-named colours for the whole app, each returned as a fresh QColor built from a fixed ARGB
 * constant, plus withAlpha for translucent variants of any of them.
 */
#include "ui/theme/app_colors.h"

namespace AppColors {

namespace {

// Held once so that brand() and primary() always return the same colour.
constexpr QRgb kBrand = 0xFF4285F4;

} // namespace

QColor brand()
{
    return QColor::fromRgba(kBrand);
}

// The brand blue itself is the primary colour: navigation, buttons and brand marks share it.
QColor primary()
{
    return QColor::fromRgba(kBrand);
}

QColor primaryHover()
{
    return QColor::fromRgba(0xFF3A77E0);
}

QColor primaryPressed()
{
    return QColor::fromRgba(0xFF3367D6);
}

QColor onPrimary()
{
    return QColor::fromRgba(0xFFFFFFFF);
}

QColor primaryContainer()
{
    return QColor::fromRgba(0xFFD8E2FF);
}

QColor onPrimaryContainer()
{
    return QColor::fromRgba(0xFF001A41);
}

QColor pageBackground()
{
    return QColor::fromRgba(0xFFEEEEEE);
}

QColor surface()
{
    return QColor::fromRgba(0xFFFFFFFF);
}

QColor surfaceContainer()
{
    return QColor::fromRgba(0xFFF3F4F9);
}

QColor surfaceVariant()
{
    return QColor::fromRgba(0xFFE1E2EC);
}

QColor onSurface()
{
    return QColor::fromRgba(0xFF1B1B1F);
}

QColor onSurfaceVariant()
{
    return QColor::fromRgba(0xFF5B5E66);
}

QColor outline()
{
    return QColor::fromRgba(0xFF74777F);
}

QColor outlineVariant()
{
    return QColor::fromRgba(0xFFD5D7E0);
}

QColor inverseSurface()
{
    return QColor::fromRgba(0xFF303034);
}

QColor inverseOnSurface()
{
    return QColor::fromRgba(0xFFF2F0F4);
}

QColor scrim()
{
    return QColor::fromRgba(0x52000000);
}

QColor focusRing()
{
    // Returns the same value as onPrimaryContainer(), just as focusRingGap() returns the same
    // value as surface() and onPrimary().
    return QColor::fromRgba(0xFF001A41);
}

QColor focusRingGap()
{
    return QColor::fromRgba(0xFFFFFFFF);
}

QColor error()
{
    return QColor::fromRgba(0xFFD32F2F);
}

QColor errorHover()
{
    return QColor::fromRgba(0xFFC62828);
}

QColor onError()
{
    return QColor::fromRgba(0xFFFFFFFF);
}

QColor errorContainer()
{
    return QColor::fromRgba(0xFFFFDAD6);
}

QColor success()
{
    return QColor::fromRgba(0xFF2E7D32);
}

QColor successContainer()
{
    return QColor::fromRgba(0xFFD7F5DA);
}

QColor warning()
{
    return QColor::fromRgba(0xFFEF6C00);
}

QColor warningContainer()
{
    return QColor::fromRgba(0xFFFFE0C2);
}

QColor withAlpha(const QColor& color, qreal opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return result;
}

} // namespace AppColors
