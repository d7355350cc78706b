// The real tray end to end: a tray program on a desktop of its own, clicked the way a
// panel clicks it.
#include "support/tray/TrayDesktop.h"

#include <QDBusArgument>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QString program = QStringLiteral(NUVORA_TRAY_PROGRAM);

// The next line the program writes, or empty when none comes in time.
QString nextLine(QProcess *process, std::chrono::milliseconds timeout = std::chrono::seconds(15))
{
    const QDeadlineTimer deadline(timeout);
    while (!process->canReadLine()) {
        if (process->state() == QProcess::NotRunning || !process->waitForReadyRead(int(deadline.remainingTime())))
            return process->canReadLine() ? QString::fromUtf8(process->readLine()).trimmed() : QString();
    }
    return QString::fromUtf8(process->readLine()).trimmed();
}

// The sizes of an item's IconPixmap property: an array of (width, height, bytes).
QList<QSize> pixmapSizes(const QVariant &property)
{
    QList<QSize> sizes;
    const QDBusArgument argument = property.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        if (bytes.size() == qsizetype(width) * height * 4)
            sizes.append(QSize(width, height));
    }
    argument.endArray();
    return sizes;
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
    ASSERT_EQ(shown.size(), 5) << shown.join(u' ').toStdString();
    EXPECT_EQ(shown[0], u"shown"_s);
    const QRect popup(shown[1].toInt(), shown[2].toInt(), shown[3].toInt(), shown[4].toInt());
    EXPECT_EQ(popup.width(), 390);
    const QRect inside = QRect(0, 0, TrayDesktop::screenWidth, TrayDesktop::screenHeight).adjusted(4, 4, -4, -4);
    EXPECT_TRUE(inside.contains(popup)) << popup.x() << "," << popup.y();

    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    EXPECT_EQ(nextLine(tray), u"hidden"_s);
    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    EXPECT_TRUE(nextLine(tray).startsWith(u"shown "_s));
}

// Hosts look the icon up by name where the symbolic icon is installed, and draw the
// painted mark otherwise; both travel on the item.
TEST_F(RealTray, TheItemNamesTheSymbolicIconOnlyWhereItIsInstalled)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    QProcessEnvironment withoutIcon;
    withoutIcon.insert(u"XDG_DATA_HOME"_s, data.filePath(u"empty"_s));
    withoutIcon.insert(u"XDG_DATA_DIRS"_s, data.filePath(u"empty"_s));
    QProcess *plain = m_desktop.launch(program, {}, withoutIcon);

    const QString apps = data.filePath(u"installed/icons/hicolor/symbolic/apps"_s);
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile icon(apps + u"/app.nuvora.Nuvora-symbolic.svg"_s);
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    icon.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 18 18\"/>");
    icon.close();
    QProcessEnvironment withIcon;
    withIcon.insert(u"XDG_DATA_HOME"_s, data.filePath(u"installed"_s));
    withIcon.insert(u"XDG_DATA_DIRS"_s, data.filePath(u"empty"_s));
    QProcess *named = m_desktop.launch(program, {}, withIcon);

    const std::optional<TrayItem> plainItem = m_desktop.waitForItem(*plain);
    const std::optional<TrayItem> namedItem = m_desktop.waitForItem(*named);
    ASSERT_TRUE(plainItem && namedItem);
    EXPECT_EQ(m_desktop.itemProperty(*plainItem, u"IconName"_s).toString(), QString());
    EXPECT_EQ(m_desktop.itemProperty(*namedItem, u"IconName"_s).toString(), u"app.nuvora.Nuvora-symbolic"_s);
    for (const TrayItem &item : {*plainItem, *namedItem})
        EXPECT_FALSE(pixmapSizes(m_desktop.itemProperty(item, u"IconPixmap"_s)).isEmpty());
}

} // namespace
