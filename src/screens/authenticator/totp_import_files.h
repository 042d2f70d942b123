#pragma once

#include <QString>
#include <functional>
#include <optional>

class QObject;

// The files accounts are imported from: QR images and text files of links or secrets.
namespace TotpImportFiles {

// Larger text files are refused before they are read: no genuine account list comes near this
// size, and a huge file would stall the app.
inline constexpr qint64 kMaxTextBytes = 1024 * 1024;

// The platform's open dialog for one image or text file; `done` gets the path, or the empty text
// when the user cancelled. Nothing is answered once `context` is gone.
void pick(QObject* context, std::function<void(const QString& path)> done);

// The file's text, as strict UTF-8; none when it cannot be read, is too large or is not UTF-8.
std::optional<QString> readText(const QString& path);

// The text of the first QR code with text in the image at the path (QrImageFile::read), or the
// empty text when the image cannot be read, is too large or holds no such code. Blocks while
// decoding.
QString readQrFromImage(const QString& path);
// readQrFromImage() on the thread pool; `done` runs on the UI thread while `context` lives.
void readQrFromImageAsync(QObject* context, const QString& path, std::function<void(const QString& text)> done);

} // namespace TotpImportFiles
