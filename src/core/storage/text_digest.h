#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <array>

// Names a stored text by its SHA-256, taken over its UTF-16 form, so that a reader can tell whether
// the store still holds the text it read without keeping a copy of it: a vault of tens of
// megabytes would otherwise be held twice.
class TextDigest
{
public:
    static TextDigest of(QStringView text);
    // The digest of the text these UTF-8 bytes encode, taken piece by piece, so that the text is
    // never held in UTF-16 whole.
    static TextDigest ofUtf8(QByteArrayView utf8);

    friend bool operator==(const TextDigest&, const TextDigest&) = default;

private:
    std::array<unsigned char, 32> m_bytes{};
};
