#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch. It is a checkable button, so Space toggles it, toggled(bool) reports the
// change and assistive technology reads it as a checkable control; the thumb slides to the end
// of the reading direction when on.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void checkStateSet() override;
    void nextCheckState() override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void animateThumb();

    QVariantAnimation* m_animation;
    qreal m_position = 0; // 0 off, 1 on
    bool m_hovered = false;
};
