#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QStringList>

class QrCodes;

// Decodes the frames of a live picture on the app's work pool (WorkPool), at most a few a second and one at a
// time: the frames between are only painted. A frame that arrives while one is being decoded, or
// too soon after the last, is passed over.
class QrFrameDecoder : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMilliseconds = 250;

    QrFrameDecoder(const QrCodes& codes, QObject* parent);

    void offer(const QImage& frame);

signals:
    // Only frames with at least one code are reported.
    void detected(const QStringList& texts);

private:
    const QrCodes& m_codes;
    QElapsedTimer m_sinceLast;
    bool m_busy = false;
};
