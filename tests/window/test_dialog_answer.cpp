// The tests' dialog answerer against Qt's own file dialog in the states a
// busy machine can leave it in when the answer comes.
#include "dialog_answer.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct OpenDialogCase {
    const char* name;
    bool nameFieldFocused;  // the dialog's window active, its name field typed in
    const char* answer;     // relative to the folder
    bool accepted;
};

void PrintTo(const OpenDialogCase& c, std::ostream* out) { *out << c.name; }

struct FileDialogAnswer : ::testing::TestWithParam<OpenDialogCase> {
    QTemporaryDir folder;
};

// The dialog opens in another folder, as the window's do; a dialog still
// open after 20 s fails the test rather than holding it.
TEST_P(FileDialogAnswer, OpenDialogGetsTheNameOrIsCancelled)
{
    const OpenDialogCase& c = GetParam();
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("table.lut")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("elsewhere")));

    QFileDialog dialog(nullptr, QStringLiteral("Load LUT"), folder.filePath(QStringLiteral("elsewhere")),
                       QStringLiteral("LUT files (*.lut)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (c.nameFieldFocused) {
        // Done before the answerer's first look, as a slow start leaves it.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QApplication::setActiveWindow(&dialog);
            if (auto* nameField = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                nameField->setFocus();
                nameField->setText(QStringLiteral("tab"));
            }
        });
    }
    QTimer::singleShot(20000, &dialog, &QDialog::reject);
    const QString answer = folder.filePath(QString::fromLatin1(c.answer));
    DialogAnswer answerer(answer);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    EXPECT_EQ(accepted, c.accepted);
    if (c.accepted) {
        EXPECT_EQ(dialog.selectedFiles(), QStringList{answer});
    }
    EXPECT_EQ(answerer.refused, !c.accepted);
}

INSTANTIATE_TEST_SUITE_P(, FileDialogAnswer,
                         ::testing::Values(OpenDialogCase{"NameFieldFocused", true, "table.lut", true},
                                           OpenDialogCase{"MissingFileIsRefused", false, "none.lut", false}),
                         [](const ::testing::TestParamInfo<OpenDialogCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
