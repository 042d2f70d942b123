#pragma once

#include "core/crypto/secret_buffer.h"

#include <QByteArrayView>

// The digits of a passcode being typed, at most six. They live in one fixed buffer that is zeroed
// whenever the digits are dropped, so no copy of a typed passcode is left behind.
class PasscodeEntry
{
public:
    static constexpr int kLength = 6;

    // Appends an ASCII digit; false when the entry is already full.
    bool append(char digit);
    void removeLast();
    void clear();

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool isFull() const { return m_size == kLength; }
    QByteArrayView digits() const { return m_buffer.view().first(m_size); }

private:
    SecretBuffer m_buffer{kLength};
    int m_size = 0;
};
