#include "settings/OffMainThread.h"

#include <QCoreApplication>
#include <QPointer>

namespace nuvora {

QThreadPool &offMainThreadPool()
{
    // Goes with the application object, which waits for work still running.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        // A thread ends with its work: none idles in an idle application, and the
        // crypto library's per-thread state goes with it while the library is up.
        pool->setExpiryTimeout(0);
    }
    return *pool;
}

} // namespace nuvora
