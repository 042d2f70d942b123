#pragma once

#include "ui/theme/app_icons.h"

#include <QFrame>

class QLabel;
class QVBoxLayout;

// A white, rounded surface that groups related content on the grey page. The header (icon,
// title, subtitle) shows once a title is set; pages fill contentLayout().
class Card : public QFrame
{
    Q_OBJECT

public:
    explicit Card(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setIcon(AppIcon icon);
    // Inner padding on every side; 16 by default, 24 suits the spacious wide layouts.
    void setPadding(int padding);

    QVBoxLayout* contentLayout() const { return m_contentLayout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateHeader();

    QVBoxLayout* m_layout;
    QWidget* m_header;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QVBoxLayout* m_contentLayout;
};
