// The desktop's file dialogs of the transfer sheet: window-modal on the sheet, limited
// to "*.nuvora", a save target that always ends in ".nuvora" and is never replaced
// without a question about that name, and one answer each.
#include "settings/DesktopTransferFileDialogs.h"

#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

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

    // The dialog shown now: an answered one lingers until its deletion.
    QFileDialog *shownDialog() const
    {
        for (QFileDialog *dialog : sheet.findChildren<QFileDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Types `name` into the shown save dialog, in the test's folder, and presses Save;
    // `reply` answers the question the dialog may ask first, whose text is kept.
    void save(const QString &name, QMessageBox::StandardButton reply = QMessageBox::No)
    {
        QFileDialog *dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(path());
        dialog->selectFile(name);
        // The question runs its own event loop: it is answered from inside it.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                questions.append(question->text());
                question->button(reply)->click();
            }
        });
        answer.start(10);
        static_cast<QDialog *>(dialog)->accept();
    }

    QStringList questions;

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

TEST(DesktopFileDialogsNames, EveryTargetEndsInTheTransferSuffix)
{
    const std::pair<QString, QString> cases[] = {
        {u"/f/export.nuvora"_s, u"/f/export.nuvora"_s},
        {u"/f/plain.txt"_s, u"/f/plain.txt.nuvora"_s},
        {u"/f/export"_s, u"/f/export.nuvora"_s},
        // Only the one spelling that every desktop's filter finds.
        {u"/f/export.NUVORA"_s, u"/f/export.NUVORA.nuvora"_s},
        {u"/f/export.nuvora.bak"_s, u"/f/export.nuvora.bak.nuvora"_s},
    };
    for (const auto &[typed, saved] : cases)
        EXPECT_EQ(DesktopTransferFileDialogs::withTransferSuffix(typed), saved) << typed.toStdString();
}

TEST_F(DesktopFileDialogs, ANameWithAnotherExtensionIsSavedAsATransferFile)
{
    DesktopTransferFileDialogs dialogs;
    dialogs.chooseSaveTarget(&sheet, record);
    save(u"plain.txt"_s);
    EXPECT_EQ(answers, (QList<std::optional<QString>>{path(u"plain.txt.nuvora"_s)}));
    EXPECT_TRUE(questions.isEmpty());
}

// The dialog saw "plain.txt" free; "plain.txt.nuvora", which would be written, is not.
TEST_F(DesktopFileDialogs, AnExistingFileOfTheSuffixedNameIsReplacedOnlyAfterAQuestionAboutIt)
{
    writeAll(path(u"plain.txt.nuvora"_s), "an earlier export");
    DesktopTransferFileDialogs dialogs;
    dialogs.chooseSaveTarget(&sheet, record);
    save(u"plain.txt"_s);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(questions.isEmpty());

    // The dialog is back, in the same folder, on the name that would be written; its
    // own question about replacing it holds the answer back until it is answered.
    QFileDialog *again = shownDialog();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->selectedFiles(), QStringList{path(u"plain.txt.nuvora"_s)});
    EXPECT_FALSE(again->testOption(QFileDialog::DontConfirmOverwrite));
    save(u"plain.txt.nuvora"_s, QMessageBox::No);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains(u"plain.txt.nuvora"_s)) << questions.first().toStdString();
    EXPECT_TRUE(answers.isEmpty());
    ASSERT_EQ(shownDialog(), again);

    // "plain.txt" again, then yes to the question.
    save(u"plain.txt"_s);
    ASSERT_NE(shownDialog(), nullptr);
    save(u"plain.txt.nuvora"_s, QMessageBox::Yes);
    EXPECT_EQ(answers, (QList<std::optional<QString>>{path(u"plain.txt.nuvora"_s)}));
    EXPECT_EQ(readAll(path(u"plain.txt.nuvora"_s)), "an earlier export");

    // Cancelling the dialog that asks again answers none.
    dialogs.chooseSaveTarget(&sheet, record);
    save(u"plain.txt"_s);
    ASSERT_NE(shownDialog(), nullptr);
    shownDialog()->reject();
    EXPECT_EQ(answers.size(), 2);
    EXPECT_EQ(answers.last(), std::nullopt);
}

} // namespace
} // namespace nuvora
