/*
 * Registers its own handler for https links and checks that DesktopBrowserOpener passes a page to
 * it with its encoding intact, and that an empty URL is reported as not opened.
 */
#include "platform/DesktopBrowserOpener.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the desktop's handler of web links.
class LinkHandler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> shown;

public Q_SLOTS:
    void show(const QUrl &url) { shown.append(url); }
};

TEST(DesktopBrowserOpener, HandsThePageToTheDesktopAndReportsWhetherItWasShown)
{
    LinkHandler handler;
    QDesktopServices::setUrlHandler(u"https"_s, &handler, "show");
    const QUrl page(u"https://auth.example/oauth/authorize?scope=openid%20email&state=a.b"_s);

    DesktopBrowserOpener opener;
    EXPECT_TRUE(opener.open(page));
    // Comes before the ASSERT, which may return early: the handler is a local and must not stay
    // registered after it is gone.
    QDesktopServices::unsetUrlHandler(u"https"_s);

    ASSERT_EQ(handler.shown.size(), 1);
    EXPECT_EQ(handler.shown[0].toEncoded(), page.toEncoded());
    EXPECT_FALSE(opener.open(QUrl()));
}

} // namespace

#include "DesktopBrowserOpenerTest.moc"
