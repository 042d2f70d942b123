#pragma once

#include <QString>

class Clipboard
{
public:
    virtual ~Clipboard() = default;

    virtual QString text() const = 0;
    // A secret copy asks clipboard managers to keep the text out of their history.
    virtual void setText(const QString& text, bool secret) = 0;
};
