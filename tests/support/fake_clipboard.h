/*
 * Keeps clipboard text in memory, records whether the last write was marked secret and counts the
 * writes that succeeded, and can be set to refuse writes.
 */
#pragma once

#include "platform/clipboard.h"

#include <stdexcept>

class FakeClipboard : public Clipboard
{
public:
    QString text() const override { return m_text; }
    void setText(const QString& text, bool secret) override
    {
        /* A refused write leaves the text, the secret flag and the count unchanged. */
        if (m_failingWrites)
            throw std::runtime_error("the clipboard refused the text (test)");
        m_text = text;
        m_lastWasSecret = secret;
        ++m_writeCount;
    }

    bool lastWasSecret() const { return m_lastWasSecret; }
    int writeCount() const { return m_writeCount; }
    void setFailingWrites(bool failing) { m_failingWrites = failing; }

private:
    QString m_text;
    bool m_lastWasSecret = false;
    int m_writeCount = 0;
    bool m_failingWrites = false;
};
