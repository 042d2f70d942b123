/*
 * Walks the QObject parent chain upward from the object itself and returns the first object that
 * is also a LocaleChooser.
 */
#include "core/l10n/locale_chooser.h"

#include <QObject>

LocaleChooser* LocaleChooser::of(const QObject* object)
{
    for (const QObject* ancestor = object; ancestor; ancestor = ancestor->parent()) {
        if (auto* chooser = dynamic_cast<LocaleChooser*>(const_cast<QObject*>(ancestor)))
            return chooser;
    }
    return nullptr;
}
