#pragma once

#include "ui/theme/app_icons.h"

#include <QToolButton>

// A round, borderless button that shows one icon. Its tool tip doubles as the name that
// assistive technology reads, so every icon button needs one.
class IconButton : public QToolButton
{
    Q_OBJECT

public:
    IconButton(AppIcon icon, const QString& toolTip, const QString& objectName, QWidget* parent = nullptr);

    void setAppIcon(AppIcon icon);
    void setIconColor(const QColor& color);
    void setToolTipText(const QString& toolTip);

    QSize sizeHint() const override;

private:
    AppIcon m_icon;
    QColor m_color;
};
