#pragma once

#include "platform/clipboard.h"

class FakeClipboard : public Clipboard
{
public:
    QString text() const override { return m_text; }
    void setText(const QString& text, bool secret) override
    {
        m_text = text;
        m_lastWasSecret = secret;
        ++m_writeCount;
    }

    bool lastWasSecret() const { return m_lastWasSecret; }
    int writeCount() const { return m_writeCount; }

private:
    QString m_text;
    bool m_lastWasSecret = false;
    int m_writeCount = 0;
};
