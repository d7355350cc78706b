#include "store/Store.h"

namespace nuvora {

void Store::schedule() {}

QCoro::Task<void> Store::refreshAll(CancelToken)
{
    co_return;
}

QCoro::Task<void> Store::refresh(QUuid, bool)
{
    co_return;
}

} // namespace nuvora
