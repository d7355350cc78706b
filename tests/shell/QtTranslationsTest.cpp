// Qt's own texts in Chinese: a text field's context menu as the user opens it, in the
// application's words for the Edit commands and Qt's for the rest.
#include "shell/QtTranslations.h"

#include "settings/SettingsAccountRow.h"
#include "settings/SettingsAccountsPage.h"
#include "settings/SettingsScreen.h"
#include "store/StoreFixture.h"
#include "support/widgets/ViewParts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// The commands of the context menu the user opens on `field`, as they read (without
// the shortcut and the mnemonic); the menu is closed again.
QStringList contextMenuOf(QLineEdit *field)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), field->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(field, &event);
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }))
        return {};
    QStringList commands;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        QString text = action->text().section(u'\t', 0, 0);
        text.remove(QRegularExpression(u"\\(&.\\)"_s)).remove(u'&');
        commands.append(text);
    }
    menu->close();
    return commands;
}

class QtTranslationsTest : public StoreFixture {};

TEST_F(QtTranslationsTest, TheNicknameFieldsContextMenuIsChinese)
{
    const auto store = makeStore(true, true);
    ViewParts views;
    SettingsScreen screen(views.over(*store));
    screen.resize(800, 660);
    screen.show();
    const QList<SettingsAccountRow *> rows = screen.accountsPage()->rows();
    ASSERT_FALSE(rows.isEmpty());
    QLineEdit *nickname = rows.first()->nicknameField();
    nickname->setFocus();
    nickname->selectAll();

    {
        const QtTranslations translations(QtTranslations::trayCatalogues);
        ASSERT_EQ(translations.installedCatalogues(), 1) << "Qt's Chinese catalogue is not installed";
        // The Edit commands in the application's words, the others in Qt's.
        EXPECT_EQ(contextMenuOf(nickname),
                  QStringList({u"撤销"_s, u"重做"_s, u"剪切"_s, u"拷贝"_s, u"粘贴"_s, u"删除"_s, u"全选"_s}));
        // Qt's file dialogs ask in Chinese too.
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                      .arg(u"link.nuvora"_s),
                  u"link.nuvora 已存在。\n您想要替换它吗？"_s);
    }
    // Gone with the object.
    EXPECT_EQ(contextMenuOf(nickname).first(), u"Undo"_s);
}

// The sign-in helper's web view has Qt's texts too: its context menu among them.
TEST(QtTranslations, TheSignInHelperAlsoSpeaksForTheWebView)
{
    const QtTranslations translations(QtTranslations::signInCatalogues);
    EXPECT_EQ(translations.installedCatalogues(), 2) << "Qt WebEngine's Chinese catalogue is not installed";
}

} // namespace
