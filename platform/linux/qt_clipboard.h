/*
 * Text access to the system clipboard through Qt.
 */
#pragma once

#include "platform/clipboard.h"

class QtClipboard : public Clipboard
{
public:
    QString text() const override;
    void setText(const QString& text, bool secret) override;
};
