// Paths that are no regular files in the window's file slots. An input is
// read only from a regular file: a FIFO or a device is refused at once,
// without waiting for a writer (the window would freeze). An output that is
// a character device or a FIFO is written in place and stays what it is;
// a FIFO that nobody reads from is refused.
#include "special_files.h"
#include "window_files.h"

#include <QDir>
#include <QImage>

#include <sys/stat.h>

#include <functional>

namespace {

struct InputCase {
    const char* name;
    const char* file;  // the name in the test's folder
    std::function<void(LumeyeGUI&)> run;
    const char* statusPrefix;
    bool fullPath;  // the message names the file with its folder
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

struct SpecialInput : WindowWithFiles, ::testing::WithParamInterface<InputCase> {
    // Runs the slot in the test's folder (the factory file is looked for in
    // the current folder), its dialog answered with the file.
    void runOn(const QString& name)
    {
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
        DialogAnswer answer(name);
        GetParam().run(window);
        QDir::setCurrent(previous);
    }
    QString refusal(const char* reason) const
    {
        const InputCase& c = GetParam();
        return c.statusPrefix + (c.fullPath ? path(c.file) : QString(c.file)) + reason;
    }
};

TEST_P(SpecialInput, FifoIsRefusedWithoutWaiting)
{
    const QString name = path(GetParam().file);
    FifoGuard fifo(name.toStdString());
    ASSERT_TRUE(fifo.ok());
    const std::vector<unsigned char> table = tableOf(window);
    runOn(name);
    EXPECT_FALSE(fifo.released()) << "the slot waited on the FIFO for a writer";
    EXPECT_EQ(ui.status->text(), refusal(" is a FIFO, not a regular file"));
    EXPECT_EQ(tableOf(window), table);
}

TEST_P(SpecialInput, DeviceIsRefused)
{
    const QString name = path(GetParam().file);
    ASSERT_TRUE(QFile::link("/dev/zero", name));
    const std::vector<unsigned char> table = tableOf(window);
    runOn(name);
    EXPECT_EQ(ui.status->text(), refusal(" is a device, not a regular file"));
    EXPECT_EQ(tableOf(window), table);
}

const InputCase INPUT_CASES[] = {
    {"LoadLut", "in.lut", [](LumeyeGUI& w) { w.loadLutClicked(); }, "Error Loading LUT: ", false},
    {"LoadImage", "in.raw", [](LumeyeGUI& w) { w.loadImageClicked(); }, "Error Loading Image: ", false},
    {"FactoryFile", "camerareg15.txt", [](LumeyeGUI& w) { w.resetFactory(); },
     "Error Opening camerareg15.txt: ", true},
};

INSTANTIATE_TEST_SUITE_P(Inputs, SpecialInput, ::testing::ValuesIn(INPUT_CASES),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

struct OutputCase {
    const char* name;
    const char* fileType;  // null: Save LUT, else Save Image with this type
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

// Save LUT and Save Image of a loaded table and frame.
struct SpecialOutput : WindowWithFiles, ::testing::WithParamInterface<OutputCase> {
    void SetUp() override
    {
        Table table(LUT_SIZE);
        for (int i = 0; i < LUT_SIZE; ++i)
            table[size_t(i)] = static_cast<unsigned char>(i * 5 % 8);
        loadTable(table);
        QByteArray frame(FRAME_SIZE, '\0');
        for (int i = 0; i < FRAME_SIZE; ++i)
            frame[i] = char(i * 7 % 256);
        loadFrame(frame);
        ui.status->setText("before");
    }
    void save(const QString& name)
    {
        const char* type = GetParam().fileType;
        if (type)
            saveImage(name, type);
        else
            saveLut(name);
    }
    QString saved(const char* name) const
    {
        return GetParam().fileType ? QString("Image Saved Successfully: ") + name : QString("LUT Saved Successfully");
    }
    // What the save writes: the table, the frame or the original picture.
    QByteArray expectedBytes()
    {
        const char* type = GetParam().fileType;
        if (!type)
            return bytesOf(tableOf(window));
        if (QString(type).contains("raw"))
            return QByteArray(reinterpret_cast<const char*>(ui.lutView->frameData()), FRAME_SIZE);
        return QByteArray();  // a PNG, compared as a picture
    }
    void expectWritten(const QByteArray& bytes)
    {
        const QByteArray expected = expectedBytes();
        if (!expected.isEmpty()) {
            EXPECT_EQ(bytes, expected);
            return;
        }
        QImage png;
        ASSERT_TRUE(png.loadFromData(bytes, "PNG"));
        EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), shownPicture(ui.originalImage));
    }
    QStringList otherFiles() const
    {
        QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::System);
        files.removeOne("start.lut");
        files.removeOne("start.raw");
        return files;
    }
};

// A device named without an extension is written as named: no ".lut" or
// ".raw" is added to it.
TEST_P(SpecialOutput, DeviceIsWrittenInPlace)
{
    const std::string device = path("null").toStdString();
    std::string whyNot;
    if (!makeNullDevice(device, &whyNot))
        GTEST_SKIP() << whyNot;
    save(path("null"));
    EXPECT_EQ(ui.status->text(), saved("null"));
    EXPECT_TRUE(isCharacterDevice(device));
    EXPECT_EQ(otherFiles(), QStringList{"null"});
}

TEST_P(SpecialOutput, FifoWithAReaderGetsTheBytes)
{
    const std::string fifo = path("pipe").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FifoReader reader(fifo);
    ASSERT_TRUE(reader.ok());
    save(path("pipe"));
    const std::string bytes = reader.finish();
    EXPECT_EQ(ui.status->text(), saved("pipe"));
    EXPECT_TRUE(isFifo(fifo));
    expectWritten(QByteArray(bytes.data(), int(bytes.size())));
    EXPECT_EQ(otherFiles(), QStringList{"pipe"});
}

// The window does not wait for a reader that may never come.
TEST_P(SpecialOutput, FifoWithoutAReaderIsRefused)
{
    const std::string fifo = path("pipe").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    save(path("pipe"));
    const QString prefix = GetParam().fileType ? "Error Saving Image: " : "Error Saving LUT: ";
    EXPECT_EQ(ui.status->text(), prefix + "pipe is a FIFO that no program reads from");
    EXPECT_TRUE(isFifo(fifo));
}

const OutputCase OUTPUT_CASES[] = {
    {"SaveLut", nullptr},
    {"SaveFrame", "Camera frame (*.raw)"},
    {"SavePicture", "Original image (*.png)"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, SpecialOutput, ::testing::ValuesIn(OUTPUT_CASES),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
