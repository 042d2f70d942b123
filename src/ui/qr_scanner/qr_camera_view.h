#pragma once

#include <QImage>
#include <QWidget>

// The camera picture, scaled to cover the whole view, with the square aiming frame in the middle
// and the hint near the bottom, legible over any picture.
class QrCameraView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFrameSide = 260;

    explicit QrCameraView(QWidget* parent = nullptr);

    void setFrame(const QImage& frame);
    void setHint(const QString& hint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
    QString m_hint;
};
