#pragma once

#include "ui/theme/app_icons.h"

#include <QAbstractButton>

// One destination of the app's navigation: an icon beside its label (the sidebar) or above it
// (the bottom bar). The item of the tab on screen is drawn in the brand blue; the navigation that
// shows the item decides which one that is, so a click does not select it by itself.
class NavItemButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Arrangement { IconBesideLabel, IconAboveLabel };

    NavItemButton(AppIcon icon, Arrangement arrangement, const QString& objectName, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    void paintBesideLabel(QPainter& painter);
    void paintAboveLabel(QPainter& painter);

    AppIcon m_icon;
    Arrangement m_arrangement;
    bool m_selected = false;
    bool m_hovered = false;
};
