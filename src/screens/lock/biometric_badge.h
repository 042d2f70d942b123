#pragma once

#include <QAbstractButton>

// The biometric unlock button of the lock screen: a round badge with a fingerprint above its label.
class BiometricBadge : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kDiameter = 60;

    explicit BiometricBadge(QWidget* parent = nullptr);

    // The badge shrinks with the lock screen in a short window; its label keeps its size.
    void setDiameter(int diameter);
    // The height of the label and its gap below the badge.
    int labelHeight() const;

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter = kDiameter;
};
