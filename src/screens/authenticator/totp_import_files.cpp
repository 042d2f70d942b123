/*
 * Finds, reads and decodes import files. pick() opens the platform dialog; readText() loads a text
 * file of bounded size as UTF-8; readQrFromImage() returns the first QR code with text.
 * readQrFromImageAsync() runs the decode on the work pool and posts the result back to the UI
 * thread, dropping it when the caller's context is gone.
 */
#include "screens/authenticator/totp_import_files.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "platform/qr_codes.h"
#include "platform/qr_image_file.h"
#include "platform/work_pool.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>

void TotpImportFiles::pick(QObject* context, std::function<void(const QString& path)> done)
{
    FileDialogRequest request;
    request.title = LocalizationsHolder::of(context).totpPickQrImage();
    request.nameFilters = {QStringLiteral("*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic *.heif *.txt *.text "
                                          "*.PNG *.JPG *.JPEG *.GIF *.WEBP *.BMP *.HEIC *.HEIF *.TXT *.TEXT")};
    Platform::fileDialogs().openFile(request, AsyncReply<QString>(context, std::move(done)));
}

std::optional<QString> TotpImportFiles::readText(const QString& path)
{
    QFile file(path);
    // The size is checked before reading so a large file is never loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextBytes)
        return std::nullopt;
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(kMaxTextBytes + 1);
    if (bytes.size() > kMaxTextBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder.decode(bytes);
    // A file with any invalid UTF-8 sequence is refused rather than kept with replacement
    // characters.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString TotpImportFiles::readQrFromImage(const QString& path)
{
    const QImage image = QrImageFile::read(path);
    if (image.isNull())
        return {};
    for (const QString& text : Platform::qrCodes().decode(image)) {
        if (!text.isEmpty())
            return text;
    }
    return {};
}

void TotpImportFiles::readQrFromImageAsync(QObject* context, const QString& path,
                                           std::function<void(const QString& text)> done)
{
    // Only the QPointer crosses to the worker, and it is tested on the UI thread; the context
    // itself is never touched off that thread.
    QPointer<QObject> guard(context);
    WorkPool::instance().start([guard, path, done = std::move(done)] {
        const QString text = readQrFromImage(path);
        // A queued call on the application object runs the callback on the UI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, text, done] {
                if (guard)
                    done(text);
            },
            Qt::QueuedConnection);
    });
}
