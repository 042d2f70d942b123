/*
 * Reads varints and length-delimited values from a byte view, and skips fields, moving a single
 * position forward; each read starts where the previous one stopped.
 */
#include "core/totp/protobuf_reader.h"

#include "core/text/format_error.h"

#include <limits>
#include <string>

namespace {

constexpr int kMaxVarintBytes = 10;
constexpr quint64 kMaxSignedLength = static_cast<quint64>(std::numeric_limits<qint64>::max());

enum WireType : quint64 { Varint = 0, Fixed64 = 1, LengthDelimited = 2, Fixed32 = 5 };

} // namespace

quint64 ProtobufReader::readVarint()
{
    quint64 value = 0;
    for (int index = 0; index < kMaxVarintBytes; ++index) {
        if (atEnd())
            throw FormatError("Unexpected end of protobuf");
        const auto byte = static_cast<unsigned char>(m_bytes[m_position++]);
        // Seven bits per byte, lowest group first, and a clear top bit ends the number. Example:
        // 0xAC 0x02 gives 0x2C + (2 << 7) = 300.
        value |= static_cast<quint64>(byte & 0x7F) << (7 * index);
        if ((byte & 0x80) == 0)
            return value;
    }
    throw FormatError("Invalid varint");
}

QByteArrayView ProtobufReader::readBytes()
{
    const quint64 length = readVarint();
    // Compared as unsigned before any cast, so a length above the signed range cannot wrap into a
    // small or negative size.
    if (length > static_cast<quint64>(remaining()))
        throw FormatError("Invalid length-delimited field");
    const QByteArrayView bytes = m_bytes.sliced(m_position, static_cast<qsizetype>(length));
    m_position += static_cast<qsizetype>(length);
    return bytes;
}

void ProtobufReader::skip(quint64 wireType)
{
    switch (wireType) {
    case Varint:
        readVarint();
        return;
    case Fixed64:
        advanceAtMost(8);
        return;
    case LengthDelimited: {
        const quint64 length = readVarint();
        // Checked here because advanceAtMost() only clamps and would accept such a length.
        if (length > kMaxSignedLength)
            throw FormatError("Invalid length-delimited field");
        advanceAtMost(length);
        return;
    }
    case Fixed32:
        advanceAtMost(4);
        return;
    default:
        throw FormatError("Unsupported wire type " + std::to_string(wireType));
    }
}

void ProtobufReader::advanceAtMost(quint64 count)
{
    // The comparison is unsigned, so a count of any size is clamped to what is left.
    m_position += count >= static_cast<quint64>(remaining()) ? remaining() : static_cast<qsizetype>(count);
}
