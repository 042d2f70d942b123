#pragma once

#include <QAbstractButton>

// The biometric unlock button of the lock screen: a round badge with a fingerprint above its label.
class BiometricBadge : public QAbstractButton
{
    Q_OBJECT

public:
    explicit BiometricBadge(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
};
