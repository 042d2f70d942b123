#pragma once

#include "ui/theme/app_icons.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class TextLabel;

// One row of a settings list or a picker: an optional leading icon, a title over an optional
// grey description, and an optional trailing widget such as a switch or a chevron. A clickable
// row highlights under the pointer and answers a click, Space or Enter with clicked().
class ListRow : public QWidget
{
    Q_OBJECT

public:
    explicit ListRow(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setLeadingIcon(AppIcon icon, const QColor& color);
    // Takes ownership; replaces an earlier trailing widget.
    void setTrailingWidget(QWidget* widget);
    void setClickable(bool clickable);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout;
    QLabel* m_icon;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    QWidget* m_trailing = nullptr;
    bool m_clickable = false;
    bool m_hovered = false;
    bool m_pressed = false;
};
