/*
 * Holds one process-wide flag, on by default; start() zeroes an animation's duration while it is
 * off.
 */
#include "ui/controls/ui_animations.h"

#include <QVariantAnimation>

namespace {

bool g_enabled = true;

} // namespace

namespace UiAnimations {

void setEnabled(bool enabled)
{
    g_enabled = enabled;
}

bool isEnabled()
{
    return g_enabled;
}

void start(QVariantAnimation* animation)
{
    if (!g_enabled)
        animation->setDuration(0);
    animation->start();
}

} // namespace UiAnimations
