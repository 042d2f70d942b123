#pragma once

#include <QWidget>

class QVariantAnimation;

// An indeterminate busy indicator: an arc turning on a faint track. It turns only while it is
// visible in a window that is shown and not minimized, and animations are on.
class Spinner : public QWidget
{
    Q_OBJECT

public:
    explicit Spinner(QWidget* parent = nullptr, int diameter = 40);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    QVariantAnimation* m_rotation;
    qreal m_angle = 0;
};
