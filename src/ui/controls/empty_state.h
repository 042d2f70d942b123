#pragma once

#include "ui/theme/app_icons.h"

#include <QWidget>

class QLabel;
class TextLabel;

// What a list shows when it has nothing to show: an icon in a soft circle, a title and a hint.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    EmptyState(AppIcon icon, const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    void setIcon(AppIcon icon);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);

private:
    QLabel* m_icon;
    TextLabel* m_title;
    TextLabel* m_subtitle;
};
