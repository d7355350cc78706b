/*
 * Maps each failure kind to one fixed Chinese sentence, chosen by the kind alone, so no detail of
 * the underlying cause reaches the user.
 */
#include "core/TransferError.h"

namespace nuvora {

QString TransferError::errorDescription() const
{
    switch (m_kind) {
    case Kind::password:
        return QStringLiteral("迁移密码至少需要12个字符，且不超过1024字节。");
    case Kind::unreadable:
        return QStringLiteral("无法读取迁移文件，请选择完整的 .nuvora 文件。");
    case Kind::invalidArchive:
        return QStringLiteral("迁移文件格式不受支持、过大或已损坏。");
    case Kind::unlockFailed:
        return QStringLiteral("密码不正确，或迁移文件已损坏。现有账号没有改动。");
    case Kind::invalidAccounts:
        return QStringLiteral("迁移文件中的账号信息不完整或身份不匹配，未导入任何账号。");
    case Kind::saveFailed:
        return QStringLiteral("导入未完成，现有账号及登录状态未更改，请检查磁盘或系统密钥环后重试。");
    case Kind::changed:
        return QStringLiteral("账号记录已被其他实例更新，未覆盖任何账号。请退出其他 Nuvora，重新打开后再导入。");
    case Kind::busy:
        return QStringLiteral("请等待刷新或登录结束后再进行账号迁移。");
    }
    // With no default case, the compiler can warn about a Kind that lacks a message. Reaching this
    // point is undefined behaviour.
    Q_UNREACHABLE();
    return {};
}

} // namespace nuvora
