// Where the window works: a current folder the user may write stays the
// folder of the first file dialogs and of camerareg15.txt; one the user may
// not write (on Windows the install folder the Start-menu entry starts in)
// gives way to the user's Documents/Lumeye, made when missing.
#include "dialog_answer.h"
#include "lumeyegui.h"
#include "window_files.h"
#include "workfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct FolderCase {
    const char* name;
    bool startWritable;       // the folder the window is started in
    bool userParentWritable;  // where Documents/Lumeye would be made
    bool worksInUserFolder;   // else in the start folder
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

struct WorkFolder : ::testing::TestWithParam<FolderCase> {
    QTemporaryDir root;
    const QString before = QDir::currentPath();
    QString start = root.filePath(QStringLiteral("start"));
    QString documents = root.filePath(QStringLiteral("Documents"));
    QString user = QDir(documents).filePath(QStringLiteral("Lumeye"));

    ~WorkFolder() override
    {
        QDir::setCurrent(before);
        for (const QString& folder : {start, documents})
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Read-only for its owner, as the install folder is for a standard
    // user on Windows.
    static void makeReadOnly(const QString& folder)
    {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::ExeOther);
    }
};

// A bad camerareg15.txt in each folder: Reset Factory Settings names the
// file it read, before it would write anything to a camera.
TEST_P(WorkFolder, DialogsAndTheFactoryFileUseAFolderTheUserMayWrite)
{
    const FolderCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(documents));
    writeFile(QDir(start).filePath("camerareg15.txt"), "zz\n");
    if (!c.startWritable)
        makeReadOnly(start);
    if (!c.userParentWritable)
        makeReadOnly(documents);
    if (!c.startWritable && folderWritable(start))
        GTEST_SKIP() << "permissions do not stop this user writing (root, or Windows' attributes)";
    ASSERT_TRUE(QDir::setCurrent(start));

    const QString folder = settleWorkFolder(user);
    const QString expected = c.worksInUserFolder ? user : start;
    EXPECT_EQ(folder, expected);
    EXPECT_EQ(QDir::currentPath(), expected);
    EXPECT_EQ(QDir(user).exists(), c.worksInUserFolder);
    EXPECT_TRUE(folderWritable(folder) || !c.worksInUserFolder);
    if (c.worksInUserFolder)
        writeFile(QDir(user).filePath("camerareg15.txt"), "zz\n");

    LumeyeGUI window;
    {
        DialogAnswer answer{QString()};
        window.saveLutAsClicked();
        EXPECT_EQ(answer.startFolder, expected);
    }
    {
        DialogAnswer answer{QString()};
        window.saveImageClicked();
        EXPECT_EQ(answer.startFolder, expected);
    }
    window.resetFactory();
    const QString status = window.ui.status->text();
    const QString factoryFile = QDir::toNativeSeparators(QDir(expected).filePath("camerareg15.txt"));
    EXPECT_TRUE(status.startsWith("Error Reading camerareg15.txt: " + factoryFile + " line 1: "))
        << status.toStdString();
}

const FolderCase FOLDER_CASES[] = {
    {"WritableFolderStays", true, true, false},
    {"ReadOnlyFolderGivesWayToDocumentsLumeye", false, true, true},
    {"NoDocumentsLumeyeToBeMadeStays", false, false, false},
};

INSTANTIATE_TEST_SUITE_P(EachFolder, WorkFolder, ::testing::ValuesIn(FOLDER_CASES),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// The folder a first start would choose lies in the user's documents.
TEST(WorkFolderPlace, IsLumeyeInTheUsersDocuments)
{
    EXPECT_TRUE(userWorkFolder().endsWith("/Lumeye"));
    EXPECT_EQ(QDir(userWorkFolder()).absolutePath(), userWorkFolder());
}

}  // namespace
