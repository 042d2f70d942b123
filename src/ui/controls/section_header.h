#pragma once

#include "ui/controls/text_label.h"

// The small heading above a group of cards or rows, in the primary colour.
class SectionHeader : public TextLabel
{
    Q_OBJECT

public:
    explicit SectionHeader(const QString& text = {}, QWidget* parent = nullptr);
};
