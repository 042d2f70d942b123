#pragma once

class QVariantAnimation;

// One switch for every transition of the widget layer. Tests turn animations off so that
// overlays, sheets and snack bars reach their end state at once.
namespace UiAnimations {

void setEnabled(bool enabled);
bool isEnabled();

// Runs the animation, or, while animations are off, jumps to its end value and finishes it
// within the current call.
void start(QVariantAnimation* animation);

} // namespace UiAnimations
