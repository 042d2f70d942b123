/*
 * Names the heading and gives it 4-pixel sides and 8 pixels above.
 */
#include "ui/controls/section_header.h"

SectionHeader::SectionHeader(const QString& text, QWidget* parent)
    : TextLabel(text, TextRole::BodyStrong, AppColors::primary(), parent)
{
    setObjectName(QStringLiteral("sectionHeader"));
    setContentsMargins(4, 8, 4, 0);
}
