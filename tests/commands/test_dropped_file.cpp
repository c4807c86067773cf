// Files dropped on the window: a whole table or a whole frame is read and
// handed over, anything else is refused with the file's name and why.
#include "droppedfile.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <ostream>

namespace {
struct DropCase {
    const char* name;
    QStringList files;  // "name:size" in the temporary folder, "folder/" a folder, "http..." a link as it is
    DroppedFile::Kind kind;
    const char* refusal;  // the whole status text; empty when read
};

// A failing case is reported by its name.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

const DropCase DROP_CASES[] = {
    {"Table", {"ball.lut:4096"}, DroppedFile::Table, ""},
    {"TableUpperCaseName", {"BALL.LUT:4096"}, DroppedFile::Table, ""},
    {"Frame", {"ball.raw:19200"}, DroppedFile::Frame, ""},
    {"TableOneByteShort", {"ball.lut:4095"}, DroppedFile::Refused,
     "Error Loading LUT: ball.lut has 4,095 bytes, a table has 4,096"},
    {"TableNamedFrame", {"ball.raw:4096"}, DroppedFile::Refused,
     "Error Loading Image: ball.raw has 4,096 bytes, a camera frame has 19,200"},
    {"FrameNamedTable", {"ball.lut:19200"}, DroppedFile::Refused,
     "Error Loading LUT: ball.lut has 19,200 bytes, a table has 4,096"},
    {"EmptyFrame", {"ball.raw:0"}, DroppedFile::Refused,
     "Error Loading Image: ball.raw has 0 bytes, a camera frame has 19,200"},
    {"FrameSizedPicture", {"ball.png:19200"}, DroppedFile::Refused,
     "Drop refused: ball.png is neither a table (.lut) nor a camera frame (.raw) or clip (.clip)"},
    {"NoSuffix", {"ball:4096"}, DroppedFile::Refused,
     "Drop refused: ball is neither a table (.lut) nor a camera frame (.raw) or clip (.clip)"},
    {"TwoTables", {"a.lut:4096", "b.lut:4096"}, DroppedFile::Refused,
     "Drop refused: 2 files at once; drop one table (.lut) or one camera frame (.raw)"},
    {"WebLink", {"http://example.org/ball.lut"}, DroppedFile::Refused,
     "Drop refused: http://example.org/ball.lut is no local file"},
};

class DroppedFileTest : public ::testing::TestWithParam<DropCase> {
protected:
    // The file made, filled with its own size's pattern.
    QUrl make(const QString& spec)
    {
        if (spec.startsWith("http"))
            return QUrl(spec);
        const QString name = spec.section(':', 0, 0);
        const int size = spec.section(':', 1).toInt();
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + 3);
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

    QTemporaryDir folder;
};

TEST_P(DroppedFileTest, ReadsOrRefuses)
{
    QList<QUrl> urls;
    for (const QString& spec : GetParam().files)
        urls << make(spec);
    QMimeData data;
    data.setUrls(urls);
    ASSERT_TRUE(offersFiles(&data));

    const DroppedFile drop = readDroppedFile(&data);
    EXPECT_EQ(drop.kind, GetParam().kind);
    EXPECT_EQ(drop.refusal.toStdString(), GetParam().refusal);
    if (drop.kind == DroppedFile::Refused) {
        EXPECT_TRUE(drop.bytes.isEmpty());
        return;
    }
    EXPECT_EQ(drop.fileName, urls.first().toLocalFile());
    QFile file(drop.fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(drop.bytes, file.readAll()) << "every byte as the file holds it";
}

INSTANTIATE_TEST_SUITE_P(Drops, DroppedFileTest, ::testing::ValuesIn(DROP_CASES),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// Only regular files are read: a folder with a table's name, a file that
// is gone by the time of the drop.
TEST(DroppedFile, NoRegularFileIsRefusedWithItsName)
{
    QTemporaryDir folder;
    const QString folderTable = folder.filePath("tables.lut");
    ASSERT_TRUE(QDir().mkdir(folderTable));
    for (const QString& fileName : {folderTable, folder.filePath("gone.raw")}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fileName)});
        const DroppedFile drop = readDroppedFile(&data);
        EXPECT_EQ(drop.kind, DroppedFile::Refused);
        EXPECT_EQ(drop.fileName, fileName);
        const QString opening = fileName.endsWith(".lut") ? "Error Loading LUT: " : "Error Loading Image: ";
        EXPECT_TRUE(drop.refusal.startsWith(opening + QFileInfo(fileName).fileName() + ' '))
            << drop.refusal.toStdString();
        EXPECT_GT(drop.refusal.size(), opening.size() + QFileInfo(fileName).fileName().size() + 1)
            << "and why";
    }
}

// A drag of text, or of nothing, is no file: not offered, and refused if
// dropped anyway.
TEST(DroppedFile, NoFileInTheDrop)
{
    QMimeData text;
    text.setText(QStringLiteral("ball.lut"));
    QMimeData emptyList;
    emptyList.setUrls({});
    EXPECT_FALSE(offersFiles(&text));
    EXPECT_FALSE(offersFiles(nullptr));
    for (const QMimeData* data : {&text, &emptyList, static_cast<QMimeData*>(nullptr)}) {
        const DroppedFile drop = readDroppedFile(data);
        EXPECT_EQ(drop.kind, DroppedFile::Refused);
        EXPECT_EQ(drop.refusal, QStringLiteral("Drop refused: it holds no file"));
    }
}
}  // namespace
