#include "core/vault/import_file_reader.h"

#include "core/text/bounded_json.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Read and decoded a megabyte at a time straight into the text, so that a file of the largest size
// allowed never has its bytes and its text in memory at once.
constexpr qint64 kChunkBytes = 1024 * 1024;

// Where the last UTF-8 sequence that `bytes` cuts short begins, so it is decoded with the rest of
// it; the end when none is cut short.
qsizetype endOfWholeSequences(const char* bytes, qsizetype size)
{
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

// ASCII, nearly all of any export, is widened straight into the text: Qt's decoder takes more than
// twenty times as long per byte, seconds for a file of the largest size allowed. The decoder reads
// only the runs of other bytes, each one whole, since no ASCII byte is part of a longer sequence.
// None when the bytes are not UTF-8.
QChar* decodedInto(QChar* out, QByteArrayView bytes, bool atStartOfFile)
{
    const auto isAscii = [&bytes](qsizetype at) { return static_cast<unsigned char>(bytes[at]) < 0x80; };
    char16_t* ascii = reinterpret_cast<char16_t*>(out);
    qsizetype at = 0;
    while (at < bytes.size()) {
        for (; at < bytes.size() && isAscii(at); ++at)
            *ascii++ = static_cast<unsigned char>(bytes[at]);
        qsizetype end = at;
        while (end < bytes.size() && !isAscii(end))
            ++end;
        if (end == at)
            break;
        // A byte-order mark is skipped at the start of the file only.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               atStartOfFile && at == 0
                                   ? QStringDecoder::Flag::Stateless
                                   : QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        ascii = reinterpret_cast<char16_t*>(
            decoder.appendToBuffer(reinterpret_cast<QChar*>(ascii), bytes.sliced(at, end - at)));
        if (decoder.hasError())
            return nullptr;
        at = end;
    }
    return reinterpret_cast<QChar*>(ascii);
}

} // namespace

std::optional<QString> ImportFileReader::read(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportFileError(file.errorString().toStdString());
    if (file.size() > kMaxBytes)
        throw ImportFileError("the file is larger than 64 MiB");

    // UTF-8 never takes fewer bytes than UTF-16 takes characters, so the text has room for the
    // whole file. One that reports no size gets room for the largest; pages of it that are never
    // written to cost nothing.
    const qint64 capacity = file.size() > 0 ? file.size() : kMaxBytes;
    QString text;
    text.resize(capacity);
    QChar* written = text.data();
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    qsizetype carried = 0;
    qint64 total = 0;
    BoundedJson::Scanner bounds;
    for (;;) {
        // One byte more than there is room for tells a file that grew meanwhile apart.
        const qint64 read = file.read(chunk.data() + carried, std::min(kChunkBytes - carried, capacity + 1 - total));
        if (read < 0 || file.error() != QFileDevice::NoError)
            throw ImportFileError(file.errorString().toStdString());
        const bool atStartOfFile = total == 0;
        total += read;
        if (total > kMaxBytes)
            throw ImportFileError("the file is larger than 64 MiB");
        if (total > capacity)
            throw ImportFileError("the file changed while it was read");
        const qsizetype available = carried + read;
        const bool atEnd = read == 0;
        const qsizetype whole = atEnd ? available : endOfWholeSequences(chunk.constData(), available);
        // The marks that the bounds look at are ASCII, never part of a longer sequence, so the bytes
        // tell what the text would.
        const bool withinBounds = bounds.feed(QByteArrayView(chunk.constData(), whole));
        written = decodedInto(written, QByteArrayView(chunk.constData(), whole), atStartOfFile);
        if (!written)
            throw ImportFileError("the file is not valid UTF-8 text");
        // Past the bounds of the JSON the app reads (nesting, a NUL) nothing that follows could make
        // the file readable: the text up to there is refused as any such text is, and a file of
        // nothing but "[" costs neither the time nor the memory of its whole text.
        if (atEnd || !withinBounds)
            break;
        carried = available - whole;
        std::memmove(chunk.data(), chunk.constData() + whole, static_cast<std::size_t>(carried));
    }
    text.truncate(written - text.constData());
    return text;
}
