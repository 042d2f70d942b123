#pragma once

#include <QString>

namespace LargeText {

// An empty text with room for `size` characters, for a text of tens of megabytes that is written
// once from start to end, such as a whole stored document. The C library maps every block of 32 MiB
// or more afresh from the system, so each such text costs one page fault per 4 KiB page it fills:
// thousands of them, which took most of a save's time. Such a block is asked to come in huge pages,
// a few dozen faults in all; where the system does not offer them, pages come in as before.
QString withCapacity(qsizetype size);

} // namespace LargeText
