/*
 * Maps each error kind to the text shown to the user, adding the status number for HTTP failures
 * and passing carried text through unchanged.
 */
#include "core/NuvoraError.h"

namespace nuvora {

QString NuvoraError::errorDescription() const
{
    switch (m_kind) {
    case Kind::rateLimited:
        return QStringLiteral("平台查询频率受限，稍后会自动重试。");
    case Kind::http:
        return QStringLiteral("平台暂时无法查询（HTTP ") + QString::number(m_status)
            + QStringLiteral("），请稍后再试。");
    case Kind::message:
        return m_text;
    case Kind::invalidData:
        return QStringLiteral("平台暂未提供可识别的用量数据，请稍后刷新。");
    case Kind::loginRequired:
        return QStringLiteral("登录已过期，请重新登录。");
    case Kind::wrongAccount:
        return QStringLiteral("账号身份已变化，请重新连接这个账号。");
    }
    // Every kind returns inside the switch, which has no default so that compilers can warn about
    // an unhandled one.
    Q_UNREACHABLE();
    return {};
}

} // namespace nuvora
