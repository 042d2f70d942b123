/*
 * Throttles frames into background decodes and hands the results back on the application's thread
 * as a signal.
 */
#include "platform/linux/qr_frame_decoder.h"

#include "platform/qr_codes.h"
#include "platform/work_pool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

QrFrameDecoder::QrFrameDecoder(const QrCodes& codes, QObject* parent) : QObject(parent), m_codes(codes) {}

void QrFrameDecoder::offer(const QImage& frame)
{
    // With 250 ms between starts, at most four decodes begin per second.
    if (m_busy || (m_sinceLast.isValid() && m_sinceLast.elapsed() < kIntervalMilliseconds))
        return;
    m_busy = true;
    m_sinceLast.start();
    // Lets the result be dropped if the decoder is destroyed mid-decode.
    QPointer<QrFrameDecoder> self(this);
    const QrCodes* codes = &m_codes;
    WorkPool::instance().start([self, codes, frame] {
        const QStringList texts = codes->decode(frame);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, texts] {
                if (!self)
                    return;
                // Cleared even when nothing was found, so the next frame can be taken.
                self->m_busy = false;
                if (!texts.isEmpty())
                    emit self->detected(texts);
            },
            Qt::QueuedConnection);
    });
}
