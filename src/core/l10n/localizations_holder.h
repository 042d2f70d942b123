#pragma once

#include <QPointer>

class AppLocalizations;
class QObject;

// Whatever holds the catalogue that the objects below it show: the app object. Screens ask
// LocalizationsHolder::of(this), so they need not know what holds it.
class LocalizationsHolder
{
public:
    virtual ~LocalizationsHolder() = default;

    virtual const AppLocalizations& localizations() const = 0;

    // The catalogue of the nearest holder above `object`. An object not placed below one yet, such
    // as a page being built before it is pushed, gets the running holder's; English when none
    // exists (a widget on its own in a test).
    static const AppLocalizations& of(const QObject* object);

protected:
    // Makes `self` the holder that answers for objects outside any holder, until another one
    // takes its place or it is destroyed.
    static void becomeRunning(QObject* self);
};
