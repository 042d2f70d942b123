#pragma once

#include <QLatin1String>
#include <QObject>

// The descendant of `parent` with that object name, which a test expects to be there.
template <typename T> T* findNamed(const QObject& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    Q_ASSERT(child);
    return child;
}
