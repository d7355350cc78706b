#pragma once

#include "core/Account.h"
#include "store/StoreFixture.h"
#include "support/widgets/ViewParts.h"

#include <QList>

#include <optional>

namespace nuvora::test {

// Accounts as the panel shows them, over a real store on the test fakes; the
// store's clock stands still at clock.now() until a test moves it.
class PanelFixture : public StoreFixture {
protected:
    static QuotaWindow window(const QString &id, double used, std::optional<double> resetsAt = std::nullopt)
    {
        QuotaWindow made{.id = id, .title = id + QStringLiteral("额度"), .usedPercent = used};
        if (resetsAt)
            made.resetsAt = Timestamp{*resetsAt};
        return made;
    }

    // Account n with a reading of `windows` taken `age` seconds ago.
    Account reading(int n, const QList<QuotaWindow> &windows, std::optional<QString> plan = std::nullopt,
                    double age = 60) const
    {
        Account made = account(n);
        made.snapshot = UsageSnapshot{.windows = windows, .plan = std::move(plan), .fetchedAt = clock.now() - age};
        return made;
    }

    // Accounts 1 ... count, each with one window read a minute ago.
    QList<Account> readAccounts(int count) const
    {
        QList<Account> accounts;
        for (int n = 1; n <= count; ++n)
            accounts.append(reading(n, {window(QStringLiteral("周"), 10.0 * n)}));
        return accounts;
    }

    // What the shell would give the views.
    ViewParts views;
};

} // namespace nuvora::test
