#pragma once

#include <QColor>

// The app's one light colour scheme, a tonal set around the brand blue. Pages name colours by
// role from here so the whole product changes together.
namespace AppColors {

QColor brand();
QColor primary();
QColor primaryHover();
QColor primaryPressed();
QColor onPrimary();
QColor primaryContainer();
QColor onPrimaryContainer();

QColor pageBackground();
QColor surface();
QColor surfaceContainer();
QColor surfaceVariant();
QColor onSurface();
QColor onSurfaceVariant();
QColor outline();
QColor outlineVariant();
QColor inverseSurface();
QColor inverseOnSurface();
QColor scrim();
// The keyboard focus ring: a dark band around the control with a light band between them, so
// that one of the two stands out from any surface the control sits on, light or dark.
QColor focusRing();
QColor focusRingGap();

QColor error();
QColor errorHover();
QColor onError();
QColor errorContainer();
QColor success();
QColor successContainer();
QColor warning();
QColor warningContainer();

// The colour at the given opacity, for hover layers, disabled content and tints.
QColor withAlpha(const QColor& color, qreal opacity);

} // namespace AppColors
