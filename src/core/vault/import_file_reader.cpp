#include "core/vault/import_file_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

std::optional<QString> ImportFileReader::read(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportFileError(file.errorString().toStdString());
    if (file.size() > kMaxBytes)
        throw ImportFileError("the file is larger than 64 MiB");
    // One byte more than allowed tells a file that grew meanwhile (or reports no size) apart.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw ImportFileError(file.errorString().toStdString());
    if (bytes.size() > kMaxBytes)
        throw ImportFileError("the file is larger than 64 MiB");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ImportFileError("the file is not valid UTF-8 text");
    return text;
}
