#pragma once

#include "ui/theme/app_icons.h"

#include <QWidget>

// The product's mark: a white icon on a brand-blue circle.
class BrandMark : public QWidget
{
    Q_OBJECT

public:
    BrandMark(int diameter, int iconSize, AppIcon icon, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    int m_iconSize;
    AppIcon m_icon;
};
