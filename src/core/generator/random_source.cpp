/*
 * Fills a 32-bit value with bytes from SecureBytes::fillRandom and returns it.
 */
#include "core/generator/random_source.h"

#include "core/crypto/secure_bytes.h"

quint32 SystemRandomSource::nextUInt32()
{
    quint32 value = 0;
    SecureBytes::fillRandom(reinterpret_cast<char*>(&value), sizeof value);
    return value;
}
