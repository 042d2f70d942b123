/*
 * One pool for the app's long work, built on first call.
 */
#include "platform/work_pool.h"

#include <QThreadPool>

namespace WorkPool {

QThreadPool& instance()
{
    static QThreadPool pool;
    return pool;
}

} // namespace WorkPool
