#include "settings/OffMainThread.h"

#include <QCoreApplication>
#include <QPointer>

namespace nuvora {

QThreadPool &offMainThreadPool()
{
    // Goes with the application object, which waits for work still running.
    static QPointer<QThreadPool> pool;
    if (!pool)
        pool = new QThreadPool(QCoreApplication::instance());
    return *pool;
}

} // namespace nuvora
