#pragma once

#include <functional>

class QWidget;

// Work the first frame does not need, held back until that frame is on screen. The work runs on
// the turn of the event loop after the first frame that painted the widget or anything inside it,
// once; never when the widget is gone by then. A frame is painted within one event, so the work
// waits neither for the window system to show the window (an X server answers later than the
// first turn of the event loop) nor for anything else.
namespace AfterFirstPaint {

void run(QWidget* widget, std::function<void()> work);

} // namespace AfterFirstPaint
