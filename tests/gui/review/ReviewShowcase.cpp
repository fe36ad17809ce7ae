// Shows one review screen on real files, with rows ticked, for a look under Xvfb:
//   review_showcase images|text|external|fullscreen [seconds]
// Not a test: it stays on view until the time is up.
#include "RecordingServices.h"
#include "ScreenRegistry.h"
#include "review/frmScanResultsImages.h"
#include "review/frmScanResultsOther.h"
#include "review/frmScanResultsText.h"
#include "scan/ScanWizard.h"
#include "shell/AppPaths.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace telva;

namespace {

// Writes a real file below root and lists it with native separators. The folders are made first
// because opening a file for writing does not create missing ones, and relative may hold several
// levels.
QString Add(SessionList& list, const QString& root, const QString& relative, const QByteArray& bytes)
{
    const QString real = QDir(root).filePath(relative);
    QDir().mkpath(QFileInfo(real).path());
    QFile file(real);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    const QString listed = QDir::toNativeSeparators(real);
    list.Append(listed);
    return listed;
}

// Gives an encoded picture without touching the disc: a gradient from the top left to the bottom
// right corner, a white ellipse 20 pixels inside the edges and the format's name in the middle.
// The lettering scales with the height, so 420 pixels give 52 points and the 64-pixel thumbnail
// gives 8.
QByteArray Picture(const QSize& size, QColor from, QColor to, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient fill(0, 0, size.width(), size.height());
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    p.fillRect(image.rect(), fill);
    p.setPen(QPen(Qt::white, 6));
    p.drawEllipse(image.rect().adjusted(20, 20, -20, -20));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), size.height() / 8, QFont::Bold));
    p.drawText(image.rect(), Qt::AlignCenter, QString::fromLatin1(format));
    // Painting has to be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Clicks a grid row counted from 1, where row 0 is the heading; the model counts from 0, so row 3
// is model row 2. visualRect gives viewport coordinates, which is why the click goes to the
// viewport and not to the grid itself.
void Click(Grid* grid, int row)
{
    const QModelIndex index = grid->model()->index(row - 1, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("images");
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 6;
    // Both folders are removed with their contents when main returns, so they have to live until
    // the event loop ends.
    QTemporaryDir home;
    QTemporaryDir disc;
    // Set before the application folder or the session is first asked for, so that whichever reads
    // the variable finds the temporary folder.
    qputenv("TELVA_HOME", QFile::encodeName(home.path()));
    QDir().mkpath(ExtractFolder());
    test::RecordingMessages messages;
    test::RecordingDesktop desktop;
    ScanSession& session = Session();
    session.ScanDrive = disc.path();
    // No scan runs here, so the count is set by hand; the two lists below come to 31 files.
    session.FilesScanned = 40;

    const QString root = disc.path();
    Add(session.FoundFiles, root, QStringLiteral("Pictures/Sunset.jpg"),
        Picture({640, 420}, QColor(0xf5, 0x8b, 0x2b), QColor(0x6a, 0x1b, 0x9a), "JPG"));
    Add(session.FoundFiles, root, QStringLiteral("Pictures/Cover.bmp"),
        Picture({300, 300}, QColor(0x1f, 0x6a, 0xa5), QColor(0x3f, 0xc1, 0xe0), "BMP"));
    Add(session.FoundFiles, root, QStringLiteral("Pictures/.thumbs.jpg"),
        Picture({64, 64}, Qt::darkGray, Qt::gray, "JPG"));
    // Widths run from 837 to 1022 and hues from 40 to 240. The second hue needs the modulo because
    // fromHsv takes 0 to 359: the sixth photo would otherwise ask for 360.
    for (int i = 1; i <= 6; ++i)
        Add(session.FoundFiles, root, QStringLiteral("Pictures/Holiday %1.jpg").arg(i),
            Picture({800 + 37 * i, 600}, QColor::fromHsv(40 * i, 200, 220),
                    QColor::fromHsv((40 * i + 120) % 360, 200, 120), "JPG"));
    // A file below the extract folder, where ART.ZIP is a folder named after an archive. It lies
    // outside the disc folder, so it is written and listed here by hand.
    const QString member = QDir(ExtractFolder()).filePath(QStringLiteral("Setup/ART.ZIP/Logo.jpg"));
    QDir().mkpath(QFileInfo(member).path());
    {
        // The block ends the life of the file object, which flushes and closes it before the path
        // is listed.
        QFile logo(member);
        logo.open(QIODevice::WriteOnly);
        logo.write(Picture({200, 120}, Qt::darkGreen, Qt::green, "JPG"));
    }
    session.FoundFiles.Append(QDir::toNativeSeparators(member));

    QByteArray nfo = "          Disc release notes\r\n\r\n";
    nfo += "Caf\xc3\xa9 cr\xc3\xa8me \xe2\x80\x93 na\xc3\xafve r\xc3\xa9sum\xc3\xa9 (UTF-8)\r\n\r\n";
    // Minutes stay within 3 to 6 and seconds within 11 to 40, so the seconds have two digits
    // without padding: track 1 reads 4:11 and track 30 reads 5:40.
    for (int i = 1; i <= 30; ++i)
        nfo += "  Track " + QByteArray::number(i) + " ............ " + QByteArray::number(3 + i % 4) + ":"
            + QByteArray::number(10 + i) + "\r\n";
    Add(session.FoundFiles, root, QStringLiteral("README.NFO"), nfo);
    // The literal is split after the escape because the following "a" is a hex digit and would be
    // taken into it.
    Add(session.FoundFiles, root, QStringLiteral("Docs/Lisez-moi.txt"),
        QByteArray("Fran\xe7"
                   "ais, \x93guillemets\x94 et \x80 (Windows-1252)\r\n"));
    Add(session.FoundFiles, root, QStringLiteral("Setup/SETUP.INI"), "[Setup]\r\nTitle=Master disc\r\n");
    Add(session.FoundFiles, root, QStringLiteral("Docs/.hidden.txt"), "hidden");

    Add(session.ExternalFiles, root, QStringLiteral("Docs/Manual.pdf"), QByteArray(2048 * 100, 'p'));
    Add(session.ExternalFiles, root, QStringLiteral("Docs/Letter.doc"), QByteArray(300, 'd'));
    Add(session.ExternalFiles, root, QStringLiteral("Data/Tracks.bin"), QByteArray(3 * 1024 * 1024, 'b'));
    Add(session.ExternalFiles, root, QStringLiteral("Data/.config"), QByteArray(40, 'c'));
    Add(session.ExternalFiles, root, QStringLiteral("autorun.inf"), QByteArray(60, 'a'));
    for (int i = 1; i <= 12; ++i)
        Add(session.ExternalFiles, root, QStringLiteral("Fonts/Font%1.ttf").arg(i), QByteArray(1000 * i, 'f'));

    // The screens are registered before the wizard is asked to show one.
    RegisterScreens();
    ReviewScreen* screen = nullptr;
    if (what == QLatin1String("text"))
        screen = qobject_cast<ReviewScreen*>(Wizard().ShowStep(WizardStep::Text, QPoint(40, 40), nullptr));
    else if (what == QLatin1String("external"))
        screen = qobject_cast<ReviewScreen*>(Wizard().ShowStep(WizardStep::External, QPoint(40, 40), nullptr));
    else
        screen = qobject_cast<ReviewScreen*>(Wizard().ShowStep(WizardStep::Images, QPoint(40, 40), nullptr));
    // The cast gives null when no screen came back or it is not a review screen. An unknown word,
    // like "fullscreen", has taken the images branch above.
    if (screen == nullptr)
        return 1;
    // Click positions come from the laid-out grid, so the window must be on view before the first
    // one.
    if (!QTest::qWaitForWindowExposed(screen))
        return 1;
    Grid* grid = screen->ResultsGrid();
    if (what == QLatin1String("external")) {
        for (int row : {2, 5}) {
            Click(grid, row);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(grid->model()->index(row - 1, 2)).center());
        }
        Click(grid, 7);
    } else {
        // Row 2 comes last, so the row clicked last is not the lowest ticked one.
        for (int row : {1, 3, 2})
            Click(grid, row);
    }
    if (what == QLatin1String("fullscreen")) {
        // A holiday photo: larger than the screen, so it is fitted.
        Click(grid, 8);
        // The cast holds because "fullscreen" is shown through the images step above.
        static_cast<frmScanResultsImages*>(screen)->ShowFullScreenImage();
    }
    // Started before exec, but it fires only inside the event loop. A second argument that is no
    // number gives 0 and ends the show at once.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return QApplication::exec();
}
