// The desktop's file dialogs of the transfer sheet: window-modal on the sheet, limited
// to "*.nuvora", the suffix added to a name typed without it, and one answer each.
#include "settings/DesktopTransferFileDialogs.h"

#include "support/TempDir.h"

#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

class DesktopFileDialogs : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The widget dialog, whatever the desktop offers: it can be driven here.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        sheet.show();
    }
    void TearDown() override { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false); }

    QFileDialog *openDialog() const { return sheet.findChild<QFileDialog *>(); }

    QWidget sheet;
    QList<std::optional<QString>> answers;
    TransferFileDialogs::Done record = [this](const std::optional<QString> &path) { answers.append(path); };
};

TEST_F(DesktopFileDialogs, TheSaveDialogProposesTheNameAndAddsTheSuffix)
{
    DesktopTransferFileDialogs dialogs;
    dialogs.chooseSaveTarget(&sheet, record);
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{u"Nuvora 加密账号 (*.nuvora)"_s});
    EXPECT_EQ(dialog->defaultSuffix(), u"nuvora"_s);
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), u"Nuvora-账号迁移.nuvora"_s);
    EXPECT_TRUE(answers.isEmpty());

    dialog->setDirectory(path());
    dialog->selectFile(u"export"_s);
    static_cast<QDialog *>(dialog)->accept();
    EXPECT_EQ(answers, (QList<std::optional<QString>>{path(u"export.nuvora"_s)}));
}

TEST_F(DesktopFileDialogs, TheOpenDialogAnswersTheChosenFileOrNone)
{
    writeAll(path(u"moved.nuvora"_s), "bytes");
    DesktopTransferFileDialogs dialogs;
    dialogs.chooseFileToOpen(&sheet, record);
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(), QStringList{u"Nuvora 加密账号 (*.nuvora)"_s});
    dialog->setDirectory(path());
    dialog->selectFile(path(u"moved.nuvora"_s));
    static_cast<QDialog *>(dialog)->accept();
    EXPECT_EQ(answers, (QList<std::optional<QString>>{path(u"moved.nuvora"_s)}));

    // An answered dialog is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openDialog(), nullptr);
    dialogs.chooseFileToOpen(&sheet, record);
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->reject();
    EXPECT_EQ(answers.size(), 2);
    EXPECT_EQ(answers.last(), std::nullopt);
}

} // namespace
} // namespace nuvora
