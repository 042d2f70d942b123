#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Reads the protobuf wire format from untrusted bytes. Every length is checked against what is
// left before it is used (never by adding to the position), so no field can make a read run past
// the end. Failures throw FormatError.
class ProtobufReader
{
public:
    explicit ProtobufReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_position >= m_bytes.size(); }

    // At most 10 bytes. Throws "Unexpected end of protobuf" or "Invalid varint".
    quint64 readVarint();
    // A length varint and that many bytes, as a view into the input. Throws "Invalid
    // length-delimited field" when the length is negative as a signed 64-bit value or runs past
    // the end.
    QByteArrayView readBytes();
    // Skips one field value of the given wire type. A value that runs past the end ends the input
    // instead of failing; a negative length fails with "Invalid length-delimited field" and the
    // group and unknown wire types with "Unsupported wire type " and the number.
    void skip(quint64 wireType);

private:
    qsizetype remaining() const { return m_bytes.size() - m_position; }
    void advanceAtMost(quint64 count);

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};
