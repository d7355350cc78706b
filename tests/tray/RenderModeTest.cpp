// The developer render of the running application on a desktop of its own: which
// pictures it writes, at which sizes, and that it refuses a persistent store.
#include "ApplicationOnADesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// The pictures are made at the screen's pixel ratio; this desktop's is 2.
constexpr int ratio = 2;
constexpr int renderPatienceMs = 90'000;

const QStringList settingsAndSheets = {
    u"settings-light.png"_s,  u"general-light.png"_s,        u"settings-dark.png"_s,      u"about-light.png"_s,
    u"transfer-export.png"_s, u"transfer-merge.png"_s,       u"transfer-export-dark.png"_s, u"transfer-merge-dark.png"_s,
    u"menubar-panel.png"_s,   u"menubar-panel-dark.png"_s,
};
const QStringList entranceFrames = {u"panel-entry-0.png"_s, u"panel-entry-1.png"_s, u"panel-entry-2.png"_s,
                                    u"panel-entry-3.png"_s};

// Whether the picture holds more than one colour: a blank or unpainted capture does not.
bool hasContent(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

class RenderMode : public ApplicationOnADesktop {
protected:
    QString output() const { return m_user.filePath(u"_local_artifacts/render"_s); }

    // Runs the application at the pictures' scale to its end; its exit status, or -1
    // when it did not end normally in time.
    int run(const QStringList &arguments)
    {
        QProcessEnvironment environment = m_user.environment();
        environment.insert(u"QT_SCALE_FACTOR"_s, QString::number(ratio));
        return runToTheEnd(arguments, renderPatienceMs, environment);
    }

    QStringList pictures() const
    {
        QStringList names = QDir(output()).entryList(QDir::Files, QDir::Name);
        names.sort();
        return names;
    }

    // The picture loads as a PNG of `size` points at the desktop's ratio (at least
    // that high with `orTaller`) and is not one single colour.
    void expectPicture(const QString &name, QSize size, bool orTaller = false) const
    {
        SCOPED_TRACE(name.toStdString());
        QImageReader reader(QDir(output()).filePath(name));
        EXPECT_EQ(reader.format(), "png");
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), size.width() * ratio);
        if (orTaller)
            EXPECT_GE(image.height(), size.height() * ratio);
        else
            EXPECT_EQ(image.height(), size.height() * ratio);
        EXPECT_TRUE(hasContent(image));
    }

    // The panel is pictured at its own height, as the popup shows it, not at its
    // window's; both schemes alike.
    QSize panelSize() const { return QImageReader(QDir(output()).filePath(u"menubar-panel.png"_s)).size() / ratio; }

    void expectSettingsAndSheets() const
    {
        for (int n = 0; n < 4; ++n)
            expectPicture(settingsAndSheets[n], QSize(900, 880));
        // A sheet taller than its window makes the window taller, not the sheet cut.
        for (int n = 4; n < 8; ++n)
            expectPicture(settingsAndSheets[n], QSize(602, 650), true);
        const QSize panel = panelSize();
        EXPECT_EQ(panel.width(), 390);
        expectPicture(u"menubar-panel.png"_s, panel);
        expectPicture(u"menubar-panel-dark.png"_s, panel);
    }

    static QStringList sorted(QStringList names)
    {
        names.sort();
        return names;
    }
};

TEST_F(RenderMode, TheEmptyStoreGivesTenPicturesWithALowPanel)
{
    ASSERT_EQ(run({u"--qa-empty"_s, u"--qa-render"_s, output()}), 0);
    EXPECT_EQ(pictures(), sorted(settingsAndSheets));
    expectSettingsAndSheets();
    EXPECT_LE(panelSize().height(), 360); // its window's height
}

TEST_F(RenderMode, ADropdownSwitchAddsTheOpenList)
{
    ASSERT_EQ(run({u"--qa-demo"_s, u"--qa-dropdown-appearance"_s, u"--qa-render"_s, output()}), 0);
    EXPECT_EQ(pictures(), sorted(settingsAndSheets + QStringList{u"dropdown-expanded.png"_s}));
    expectSettingsAndSheets();

    const QImage list(QDir(output()).filePath(u"dropdown-expanded.png"_s));
    ASSERT_FALSE(list.isNull());
    EXPECT_GT(list.width(), 160 * ratio);
    EXPECT_LT(list.width(), 350 * ratio);
    EXPECT_GT(list.height(), 100 * ratio);
    EXPECT_LT(list.height(), 400 * ratio);
    EXPECT_TRUE(hasContent(list));
}

TEST_F(RenderMode, MotionAddsTheFourEntranceFrames)
{
    ASSERT_EQ(run({u"--qa-demo"_s, u"--qa-motion"_s, u"--qa-render"_s, output()}), 0);
    EXPECT_EQ(pictures(), sorted(settingsAndSheets + entranceFrames));
    expectSettingsAndSheets();
    // The demo's panel is lower than its 740-point window: it does not stretch to it.
    EXPECT_LT(panelSize().height(), 740);
    for (const QString &frame : entranceFrames)
        expectPicture(frame, panelSize());
}

TEST_F(RenderMode, APersistentStoreEndsWithoutRendering)
{
    EXPECT_EQ(run({u"--qa-render"_s, output()}), 0);
    EXPECT_FALSE(QFileInfo::exists(m_user.filePath(u"_local_artifacts"_s)));
}

} // namespace
