// Pictures of the transfer sheet, light and dark, at pixel ratio 2, in the build
// folder's renders/ directory: for people to look at. The sheet stands in a 602 × 650
// window of its own over the demo store, as the developer render shows it.
#include "TransferSheetFixture.h"

#include "kit/NuvoraButton.h"
#include "settings/TransferImportForm.h"
#include "support/widgets/RenderOutput.h"

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

// The demonstration payload: the store's first account, and a new one.
TransferPayload demonstration(const Store &store)
{
    const Account newcomer{.id = QUuid::createUuid(),
                           .provider = Provider::codex,
                           .identity = u"qa-new"_s,
                           .email = u"new-device@example.test"_s,
                           .nickname = u"新电脑追加的账号"_s,
                           .source = u"独立登录"_s};
    return TransferPayload::make({TransferEntry::portable(store.accounts().first(), std::nullopt),
                                  TransferEntry::portable(newcomer, Credential{.accessToken = u"qa-preview"_s,
                                                                               .accountID = u"qa-new"_s})},
                                 SystemClock().now());
}

class TransferSheetRender : public test::TransferSheetFixture {
protected:
    // The two forced appearances, with the names their pictures carry.
    const std::pair<Appearance, QString> appearances[2] = {{Appearance::light, QStringLiteral("light")},
                                                           {Appearance::dark, QStringLiteral("dark")}};

    std::unique_ptr<Store> demoStore(Appearance appearance)
    {
        auto store = makeStore(true, true);
        Preferences settings = store->settings();
        settings.appearance = appearance;
        store->setSettings(settings);
        return store;
    }

    static void save(AccountTransferSheet &sheet, const QString &name)
    {
        sheet.setWindowTitle(u"迁移界面预览 · 演示数据"_s);
        sheet.resize(602, 650);
        sheet.show();
        // Rows added while the sheet opens are shown by a posted call, as on screen;
        // then the layouts the last changes asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        test::saveRender(name, test::grabWidget(&sheet));
    }
};

TEST_F(TransferSheetRender, BothModesLightAndDark)
{
    for (const auto &[appearance, name] : appearances) {
        auto store = demoStore(appearance);
        auto exporting = makeSheet(store.get(), TransferMode::export_);
        save(*exporting, u"transfer-export-"_s + name);

        auto merging = makeSheet(store.get(), TransferMode::merge, demonstration(*store));
        save(*merging, u"transfer-merge-"_s + name);
        EXPECT_TRUE(merging->importForm()->showsPreview());
    }
}

TEST_F(TransferSheetRender, TheLockedMergeFormWithAnErrorAndWhileBusy)
{
    for (const auto &[appearance, name] : appearances) {
        auto store = demoStore(appearance);
        auto sheet = makeSheet(store.get(), TransferMode::merge);
        sheet->show();
        sheet->importForm()->chooseFileButton()->click();
        answerOpen(path(u"Nuvora-账号迁移-缺失的文件.nuvora"_s));
        save(*sheet, u"transfer-merge-locked-error-"_s + name);

        writeAll(path(u"Nuvora-账号迁移.nuvora"_s), "not a transfer file");
        sheet->importForm()->chooseFileButton()->click();
        answerOpen(path(u"Nuvora-账号迁移.nuvora"_s));
        typePasswords(*sheet, u"password"_s, {});
        {
            auto hold = holdWork();
            sheet->primaryButton()->click();
            ASSERT_TRUE(sheet->isBusy());
            save(*sheet, u"transfer-merge-locked-busy-"_s + name);
        }
        ASSERT_TRUE(waitUntilIdle(*sheet));
    }
}

TEST_F(TransferSheetRender, TheExportFormWithAMismatchAndNothingSelected)
{
    for (const auto &[appearance, name] : appearances) {
        auto store = demoStore(appearance);
        auto sheet = makeSheet(store.get(), TransferMode::export_);
        sheet->show();
        sheet->setSelected({});
        typePasswords(*sheet, u"abcdefghijkl"_s, u"abcdefghijkm"_s);
        save(*sheet, u"transfer-export-mismatch-"_s + name);
    }
}

} // namespace
} // namespace nuvora
