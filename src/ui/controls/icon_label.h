#pragma once

#include "ui/theme/app_icons.h"

#include <QWidget>

// An icon of the app's set shown at a fixed size. It is drawn whenever it is painted, so an arrow
// turns with the layout direction when the language changes, as the icons of buttons do.
class IconLabel : public QWidget
{
    Q_OBJECT

public:
    IconLabel(AppIcon icon, const QColor& color, int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    AppIcon m_icon;
    QColor m_color;
};
