// The real tray end to end: a tray program on a desktop of its own, clicked the way a
// panel clicks it.
#include "support/tray/TrayDesktop.h"

#include <QDeadlineTimer>
#include <QRect>

#include <gtest/gtest.h>

using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// The test clicks the tray item and learns the result from the program's output: "shown" with four
// numbers when the popup opens, "hidden" when it closes. Lines wait in the process buffer until
// read, so each click needs its own nextLine before the next one, or an old line would be taken
// for the new answer.
const QString program = QStringLiteral(NUVORA_TRAY_PROGRAM);

// The next line the program writes, or empty when none comes in time.
QString nextLine(QProcess *process, std::chrono::milliseconds timeout = std::chrono::seconds(15))
{
    // One deadline covers all rounds, so output without a line end can't restart the wait.
    const QDeadlineTimer deadline(timeout);
    while (!process->canReadLine()) {
        if (process->state() == QProcess::NotRunning || !process->waitForReadyRead(int(deadline.remainingTime())))
            return process->canReadLine() ? QString::fromUtf8(process->readLine()).trimmed() : QString();
    }
    return QString::fromUtf8(process->readLine()).trimmed();
}

class RealTray : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QStringList missing = TrayDesktop::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "not installed (scripts/bootstrap installs them): " << missing.join(u", "_s).toStdString();
        ASSERT_TRUE(m_desktop.start());
    }

    TrayDesktop m_desktop;
};

TEST_F(RealTray, ActivatingTheItemAsAPanelDoesTogglesThePopup)
{
    QProcess *tray = m_desktop.launch(program);
    const std::optional<TrayItem> item = m_desktop.waitForItem(*tray);
    ASSERT_TRUE(item);
    EXPECT_EQ(m_desktop.itemProperty(*item, u"Status"_s).toString(), u"Active"_s);

    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    const QStringList shown = nextLine(tray).split(u' ');
    // The indexes below need five parts, as in "shown 800 20 390 500"; a timeout's empty string
    // splits into one part and stops here.
    ASSERT_EQ(shown.size(), 5) << shown.join(u' ').toStdString();
    EXPECT_EQ(shown[0], u"shown"_s);
    const QRect popup(shown[1].toInt(), shown[2].toInt(), shown[3].toInt(), shown[4].toInt());
    EXPECT_EQ(popup.width(), 390);
    // The popup must keep 4 pixels from each edge: a left of 4 passes, 3 fails.
    const QRect inside = QRect(0, 0, TrayDesktop::screenWidth, TrayDesktop::screenHeight).adjusted(4, 4, -4, -4);
    EXPECT_TRUE(inside.contains(popup)) << popup.x() << "," << popup.y();

    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    EXPECT_EQ(nextLine(tray), u"hidden"_s);
    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    EXPECT_TRUE(nextLine(tray).startsWith(u"shown "_s));
}

} // namespace
