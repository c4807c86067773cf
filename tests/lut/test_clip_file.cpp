// Clip files: whole camera frames back to back, read whole and checked.
#include "camera_types.h"
#include "framefile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QByteArray numberedFrames(int count)
{
    QByteArray frames(count * FRAME_SIZE, '\0');
    for (int i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<char>((i / FRAME_SIZE * 37 + i) & 0xFF);
    return frames;
}

bool writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
}  // namespace

TEST(ClipFile, WholeFramesAreReadBackAsWritten)
{
    QTemporaryDir dir;
    for (const int count : {1, 3, MAX_CLIP_FRAMES}) {
        const QString path = dir.filePath(QStringLiteral("c%1.clip").arg(count));
        const QByteArray frames = numberedFrames(count);
        QString why;
        ASSERT_TRUE(writeClipFile(path, frames, false, &why)) << why.toStdString();
        QByteArray read("untouched");
        ASSERT_TRUE(readClipFile(path, &read, &why)) << count << why.toStdString();
        EXPECT_TRUE(read == frames) << count;
    }
}

TEST(ClipFile, OtherSizesAreRefusedWithTheReason)
{
    struct Case {
        qint64 size;
        const char* why;
    };
    const Case cases[] = {
        {0, "has 0 bytes, a camera frame has 19,200"},
        {FRAME_SIZE - 1, "has 19,199 bytes, a camera frame has 19,200"},
        {FRAME_SIZE + 1, "has 19,201 bytes, not a whole number of 19,200-byte camera frames"},
        {qint64(MAX_CLIP_FRAMES + 1) * FRAME_SIZE,
         "has 19,219,200 bytes, a clip holds at most 1,000 camera frames (19,200,000 bytes)"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("x%1").arg(c.size));
        ASSERT_TRUE(writeRaw(path, QByteArray(c.size, '\x11')));
        QByteArray read("untouched");
        QString why;
        EXPECT_FALSE(readClipFile(path, &read, &why)) << c.size;
        EXPECT_EQ(why.toStdString(), c.why);
        EXPECT_EQ(read, QByteArray("untouched"));
    }
    QString why;
    QByteArray read;
    EXPECT_FALSE(readClipFile(dir.path(), &read, &why)) << "a folder is no clip";
}

TEST(ClipFile, OnlyWholeFramesAreWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.clip");
    for (const QByteArray& frames : {QByteArray(), QByteArray(FRAME_SIZE + 5, '\0'),
                                     QByteArray((MAX_CLIP_FRAMES + 1) * FRAME_SIZE, '\0')}) {
        QString why;
        EXPECT_FALSE(writeClipFile(path, frames, false, &why)) << frames.size();
        EXPECT_FALSE(QFile::exists(path));
    }
}
