/*
 * Edits the typed digits in place within the fixed secret buffer, never copying them out.
 */
#include "core/lock/passcode_entry.h"

bool PasscodeEntry::append(char digit)
{
    if (isFull())
        return false;
    m_buffer.data()[m_size++] = digit;
    return true;
}

void PasscodeEntry::removeLast()
{
    if (m_size == 0)
        return;
    // Zeroes the dropped digit's byte rather than only shortening the size.
    m_buffer.data()[--m_size] = '\0';
}

void PasscodeEntry::clear()
{
    m_buffer.zero();
    m_size = 0;
}
