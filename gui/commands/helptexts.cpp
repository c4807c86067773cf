#include "helptexts.h"

#include "programinfo.h"

#include <QAction>
#include <QKeySequence>
#include <QStringList>

QString programVersion()
{
    return QString::fromLatin1(PROGRAM_VERSION);
}

namespace {
// "Save LUT &As…" as the user reads it: "Save LUT As…"; a doubled & is a
// real one.
QString plainMenuText(QString text)
{
    // The doubled & is parked as character 1 so that removing the single marks cannot take it: "A
    // && &B" becomes "A \x01 &B", then "A \x01 B", then "A & B".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove('&');
    text.replace('\x01', '&');
    return text;
}

QString row(const QString& keys, const QString& what)
{
    // Both places are filled in one pass, so a %2 inside keys is not replaced by what.
    return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(keys.toHtmlEscaped(), what.toHtmlEscaped());
}
}  // namespace

QString keyboardShortcutsText(const QList<QAction*>& actions)
{
    QString rows;
    for (const QAction* action : actions) {
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        if (!keys.isEmpty())
            rows += row(keys.join(QLatin1String(", ")), plainMenuText(action->text()));
    }
    rows += row(QStringLiteral("1 … 8"), QStringLiteral("Choose the class: 1 Background, 2 Color 1, … 8 Color 7 "
                                                       "(not while typing in a field)"));
    rows += row(QStringLiteral("Left, Right"), QStringLiteral("With a clip open: the frame before, the frame after "
                                                             "(also Page Up, Page Down)"));
    rows += row(QStringLiteral("Home, End"), QStringLiteral("With a clip open: the first frame, the last frame"));
    rows += row(QStringLiteral("Click"), QStringLiteral("In the camera image: add the pixel's colour to the class"));
    rows += row(QStringLiteral("Drag"), QStringLiteral("In the camera image or the overlay: teach the class the "
                                                      "object under the rectangle, as one undo step (over every "
                                                      "frame of a clip open)"));
    rows += row(QStringLiteral("Alt+Drag"),
                QStringLiteral("In the camera image or the overlay: add every pixel in the rectangle to the class"));
    rows += row(QStringLiteral("Shift+Drag"),
                QStringLiteral("In the camera image or the overlay: take the rectangle's pixels out of the class"));
    return QStringLiteral("<table cellspacing=\"4\">") + rows + QStringLiteral("</table>");
}

// The licence file's paragraphs stay paragraphs; its line breaks inside a
// paragraph are only the file's.
QString aboutText()
{
    QString licence;
    // The split must come before simplified(), which folds line breaks into spaces and would hide
    // the blank lines.
    const QStringList paragraphs =
        QString::fromUtf8(PROGRAM_LICENCE).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    for (const QString& paragraph : paragraphs)
        licence += QStringLiteral("<p>") + paragraph.simplified().toHtmlEscaped() + QStringLiteral("</p>");
    // The licence is joined on after arg() has run, so a % in it is not taken for a place to fill.
    return QStringLiteral("<h3>LumeyeGUI %1</h3>"
                          "<p>Sets up a Lumeye colour-vision camera on a robot's serial bus: captures images, "
                          "builds its colour look-up table, flashes it into the camera and shows the camera's "
                          "own results.</p>"
                          "<p>Built with Qt %2.</p>")
               .arg(programVersion().toHtmlEscaped(), QStringLiteral(QT_VERSION_STR)) +
           licence;
}
