#pragma once

#include "ui/theme/app_theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// The main of a benchmark program that shows the app's widgets: on the X server it is given, or
// offscreen without one, under the app's own style sheet, since what polishing a widget costs
// depends on it.
inline int runWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::lightTheme().applyTo(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
