/*
 * Turns the store's state into short Chinese texts and builds a list of sample accounts. The
 * summary counts the accounts that carry an error; that error text is what safeError made of the
 * exception when recordFailure stored it. Names fall back to the address, which passes through the
 * masking on its way out. The sample accounts depend only on the time and the id generator given
 * to them, not on the store's own accounts.
 */
#include "store/Store.h"

#include "core/NuvoraError.h"
#include "core/TextMeasure.h"
#include "core/TransferError.h"
#include "services/Cancelled.h"
#include "services/NetworkError.h"

namespace nuvora {

using namespace Qt::StringLiterals;

QString Store::summary() const
{
    if (m_accounts.isEmpty())
        return u"添加账号，随时掌握剩余额度"_s;
    // With 3 accounts of which one carries an error, the result is "3 个账号 · 1 个需要留意"; with none
    // flagged, the second half is the all-clear text.
    qsizetype flagged = 0;
    for (const Account &account : m_accounts) {
        if (account.error)
            ++flagged;
    }
    const QString count = QString::number(m_accounts.size()) + u" 个账号 · "_s;
    if (flagged > 0)
        return count + QString::number(flagged) + u" 个需要留意"_s;
    return count + u"用量一目了然"_s;
}

QString Store::safeError(std::exception_ptr error)
{
    const QString fallback = u"暂时无法完成操作，请重试或重新登录。"_s;
    // std::rethrow_exception must not be given a null pointer, so that case ends here with the
    // general text.
    if (!error)
        return fallback;
    // Rethrowing is how the type behind the pointer is found. Only the app's own transfer and
    // account errors supply their own description; the other cases get a fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const TransferError &failure) {
        return failure.errorDescription();
    } catch (const NuvoraError &failure) {
        return failure.errorDescription();
    } catch (const Cancelled &) {
        return u"操作已取消。"_s;
    } catch (const NetworkError &) {
        return u"网络暂时不可用，已保留上次数据，稍后自动重试。"_s;
    } catch (...) {
        // Never what() of anything else: it may carry paths or details.
        return fallback;
    }
}

QString Store::displayName(const Account &account) const
{
    // hideEmail affects only the fallback: a nickname is shown as it was entered, even if it looks
    // like an address.
    return account.nickname.isEmpty() ? email(account.email) : account.nickname;
}

QString Store::email(const QString &value) const
{
    const qsizetype at = value.indexOf(u'@');
    if (!m_settings.hideEmail || at < 0)
        return value;
    return TextMeasure::graphemePrefix(value, 2) + u"•••"_s + value.mid(at);
}

QList<Account> Store::demoAccounts(Timestamp now, const UuidGenerator &newId)
{
    struct Window {
        QString id;
        QString title;
        double used;
        double resetsAfter;
    };
    const auto account = [&](Provider provider, const QString &identity, const QString &email,
                             const QString &nickname, const QString &plan, const QList<Window> &windows) {
        UsageSnapshot snapshot{.plan = plan, .fetchedAt = now};
        // resetsAfter is in seconds from `now`, so 10800 puts the reset three hours ahead whenever
        // the list is made.
        for (const Window &window : windows)
            snapshot.windows.append({window.id, window.title, window.used, now + window.resetsAfter});
        return Account{.id = newId(),
                       .provider = provider,
                       .identity = identity,
                       .email = email,
                       .nickname = nickname,
                       .source = u"独立登录"_s,
                       .snapshot = snapshot};
    };
    const QString week = u"每周额度"_s;
    const QString fiveHours = u"5 小时额度"_s;
    // A braced list is evaluated from left to right, so newId is called once per account in list
    // order; a predictable generator gives predictable ids.
    return {account(Provider::codex, u"demo-codex-1"_s, u"work@example.com"_s, u"仅周额度账号"_s, u"Pro"_s,
                    {{u"7d"_s, week, 62, 180000}}),
            account(Provider::claude, u"demo-claude-1"_s, u"personal@example.com"_s, u"个人账号"_s, u"Pro"_s,
                    {{u"5h"_s, fiveHours, 14, 10800}, {u"7d"_s, week, 35, 300000}}),
            account(Provider::codex, u"demo-codex-2"_s, u"studio@example.com"_s, u"备用账号"_s, u"Plus"_s,
                    {{u"5h"_s, fiveHours, 96, 1800}})};
}

} // namespace nuvora
