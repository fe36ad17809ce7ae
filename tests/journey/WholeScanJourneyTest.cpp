/*
 * Walks one disc through the whole program in a single long test, run once for each database
 * engine. The catalogue is typed in first, then the scan's review screens are worked through in
 * order: applications, video, audio, images, text and external files. Ticks made there feed the
 * session's log, the summary's counts and finally the two reports, which are compared with stored
 * expectations. Each stage builds on what the one before it left in the windows, the session or
 * the home folder, so steps cannot be reordered on their own. Recorded messages and opened files
 * stand in for real message boxes and the desktop.
 */
#include "ExpectedReport.h"
#include "JourneyFixture.h"
#include "shell/AppPaths.h"
#include "shell/DriveList.h"
#include "shell/FileHelpers.h"
#include "shell/Grid.h"
#include "shell/GridModel.h"
#include "shell/ScanSession.h"
#include "shell/frmMainMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTreeWidget>

namespace telva::test {
namespace {

// Typed into the main menu and later used as the report's file name, giving TLV-0042.html and
// TLV-0042.txt.
const QString kCatalogue = QStringLiteral("TLV-0042");

// Reads the first column of the top-level items and leaves their children out. A null tree gives
// an empty list, which then fails the caller's comparison instead of crashing.
QStringList TopLevelTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (int i = 0; tree != nullptr && i < tree->topLevelItemCount(); ++i)
        texts.append(tree->topLevelItem(i)->text(0));
    return texts;
}

class WholeScanJourney : public JourneyTest {
protected:
    // The options dialog, the scan screen's drive box and the extraction path must all use this
    // same text for the disc.
    QString DriveText() const { return DriveList::DriveText(disc_->Root()); }

    // From the main menu: the client by part of its name, the catalogue number, Scan Disc.
    QWidget* OpenScanSetUp()
    {
        auto* menu = WaitForScreen<frmMainMenu>();
        if (menu == nullptr)
            return nullptr;
        auto* clientBox = Find<QComboBox>(menu, "cmbClientName");
        clientBox->setFocus();
        // Lower case on purpose different from the stored "Northwind Discs": the box has to find
        // the client regardless of case.
        QTest::keyClicks(clientBox, QStringLiteral("north"));
        EXPECT_EQ(clientBox->currentText(), QStringLiteral("Northwind Discs"));
        QTest::keyClicks(Find<QLineEdit>(menu, "txtCatNo"), kCatalogue);
        // The session must have the number while it is being typed, before any button is pressed.
        EXPECT_EQ(Session().CatalogueNumber, kCatalogue);
        if (!Click(menu, "cmdScanDisc"))
            return nullptr;
        return WaitForWindow(QStringLiteral("frmScanDisc"));
    }

    // Selects the rows of these files on a review screen; each selection ticks its row.
    void SelectFiles(QWidget* screen, const char* gridName, const QStringList& listed, bool doubleClick = false)
    {
        auto* grid = Find<Grid>(screen, gridName);
        ASSERT_NE(grid, nullptr);
        for (const QString& path : listed) {
            // Column 1 holds the full path, and the match is exact, so the paths must be spelled
            // as the scan lists them.
            const int row = GridRowOf(grid, 1, path);
            // A fatal check ends this helper, not the test calling it; the files after the missing
            // one are then left unselected.
            ASSERT_GE(row, 0) << path.toStdString()
                              << " is not listed; rows: " << Column(grid, 1).join(QLatin1Char('|')).toStdString();
            ClickRow(grid, row, 2, doubleClick);
        }
    }
    // Whether a listed file's row carries the tick.
    bool Ticked(QWidget* screen, const char* gridName, const QString& listed) const
    {
        auto* grid = Find<Grid>(screen, gridName);
        const int row = GridRowOf(grid, 1, listed);
        if (row < 0)
            return false;
        // The tick is a picture in the grid's last column, so a null picture means unticked. A
        // file that is not listed also counts as unticked.
        return !grid->Model()->Picture(row, grid->Cols() - 1).isNull();
    }
    QStringList CheckedLog() const
    {
        QStringList entries;
        // Each entry is cut at its first " (", which drops the size: a kind "Video" with
        // "/d/clip.avi (12 KB)" becomes "Video /d/clip.avi". A path that itself contains " ("
        // would be cut there. Entries without a description are skipped.
        for (const CheckedFileEntry& entry : Session().CheckedFilesLog.Entries()) {
            if (!entry.Description.isEmpty())
                entries.append(entry.Kind + QLatin1Char(' ') + entry.Description.section(QLatin1String(" ("), 0, 0));
        }
        return entries;
    }
    // Returns the label's text, not a number. A missing label gives an empty string, which equals
    // none of the expected counts.
    QString SummaryCount(QWidget* summary, const char* name) const
    {
        auto* label = Find<QLabel>(summary, name);
        return label == nullptr ? QString() : label->text();
    }
    ReportPlaceholders Placeholders() const
    {
        ReportPlaceholders placeholders {
            QDir::toNativeSeparators(disc_->Root()), QDir::toNativeSeparators(HomeFolder()), {}};
        // What the encoders and unzipsfx make differs in size from one machine's tools to the
        // next; the sizes of the files written byte by byte stay in the comparison.
        for (const QString& made :
             {QStringLiteral("SETUP.EXE"), QStringLiteral("MPEGAV/AVSEQ01.DAT"), QStringLiteral("Video/clip.avi"),
              QStringLiteral("Video/Trailer.MOV"), QStringLiteral("Music/Song.mp3"), QStringLiteral("music/tone.wav"),
              QStringLiteral("Pics/Banner.GIF"), QStringLiteral("Pics/logo.jpg"), QStringLiteral("Pics/photo.bmp")}) {
            const QString name = FileNameFromPath(disc_->Listed(made));
            // Pairs the text with the real size with the same text holding @SIZE@. The leading
            // separator ties the match to a whole file name, so "clip.avi" would not match inside
            // "myclip.avi".
            placeholders.texts.append(
                {QDir::separator() + name + QStringLiteral(" (") + FileSizeText(disc_->Real(made)) + QLatin1Char(')'),
                 QDir::separator() + name + QStringLiteral(" (@SIZE@)")});
        }
        return placeholders;
    }
};

TEST_P(WholeScanJourney, CatalogueEnteredOnTheScreensThenOneDiscScannedToItsReports)
{
    StartProgram();
    EnterCatalogueThroughScreens();

    // The operator's settings: the fixture disc as the default drive, reports of all files.
    SetOptions(WaitForScreen<frmMainMenu>(), DriveText(), true, true);
    {
        // Read back from the file itself, which shows that OK saved the settings and did not just
        // keep them in memory.
        QFile ini(QDir(HomeFolder()).filePath(QStringLiteral("telva.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QString settings = QString::fromUtf8(ini.readAll());
        EXPECT_TRUE(settings.contains(QStringLiteral("DefaultReportContent=ALL"))) << settings.toStdString();
        EXPECT_TRUE(settings.contains(QStringLiteral("DefaultReportType=HTML"))) << settings.toStdString();
    }

    QWidget* scanDisc = OpenScanSetUp();
    ASSERT_NE(scanDisc, nullptr);
    messages_.Clear();
    // The default drive saved a moment ago must already be chosen here, as the test does not pick
    // a drive itself.
    EXPECT_EQ(Find<QComboBox>(scanDisc, "Drive1")->currentText(), DriveText());
    for (const char* kind :
         {"chkEXEFiles", "chkVideoFiles", "chkAudioFiles", "chkImageFiles", "chkTextFiles", "chkOtherFiles"}) {
        auto* box = Find<QCheckBox>(scanDisc, kind);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked()) << kind;
    }
    ASSERT_TRUE(Click(scanDisc, "cmdNext"));

    // Applications: what the catalogue entered above makes of the disc's executables.
    QWidget* applications = WaitForWindow(QStringLiteral("frmScanResultsEXEs"));
    ASSERT_NE(applications, nullptr) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    // The three counts follow from the catalogue: "Warez Tools" needs a licence that Northwind
    // lacks, the burner is licensed and the viewer needs none, and two executables are in no
    // catalogue entry.
    EXPECT_EQ(Find<QLabel>(applications, "lblUnlicensedPrograms")->text(),
              QStringLiteral("Unlicensed Applications - 1"));
    EXPECT_EQ(Find<QLabel>(applications, "lblLicensedPrograms")->text(), QStringLiteral("Licensed Applications - 2"));
    EXPECT_EQ(Find<QLabel>(applications, "lblUnknownPrograms")->text(), QStringLiteral("Unknown Programs - 2"));
    auto* unlicensed = Find<QTreeWidget>(applications, "treUnlicensedEXEs");
    auto* licensed = Find<QTreeWidget>(applications, "treLicensedEXEs");
    EXPECT_EQ(TopLevelTexts(unlicensed), QStringList {QStringLiteral("Warez Tools")});
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments. "Free Viewer" stands under licensed because it needs no licence.
    EXPECT_EQ(TopLevelTexts(licensed), (QStringList {QStringLiteral("Acme Burner"), QStringLiteral("Free Viewer")}));
    auto* unknown = Find<Grid>(applications, "gridUnknownEXEs");
    ASSERT_NE(unknown, nullptr);
    QStringList unknownNames;
    // Both columns are joined, so the checks below hold whichever column carries the name, in
    // whatever order and case the two programs are listed.
    for (int row = unknown->FixedRows(); row < unknown->Rows(); ++row)
        unknownNames.append(unknown->TextMatrix(row, 0) + QLatin1Char('|') + unknown->TextMatrix(row, 1));
    EXPECT_EQ(unknownNames.size(), 2) << unknownNames.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(unknownNames.join(QLatin1Char(' ')).contains(QLatin1String("MYSTERY.EXE"), Qt::CaseInsensitive));
    EXPECT_TRUE(unknownNames.join(QLatin1Char(' ')).contains(QLatin1String("SETUP.EXE"), Qt::CaseInsensitive));
    // The burner's own version information, read from the real PE file on the disc.
    ASSERT_NE(licensed, nullptr);
    ASSERT_GE(licensed->topLevelItemCount(), 1);
    QTreeWidgetItem* burner = licensed->topLevelItem(0);
    ASSERT_EQ(burner->childCount(), 1);
    // An item below a collapsed parent has no rectangle on view, so the node is expanded and
    // scrolled to before its centre is taken for the click.
    licensed->expandItem(burner);
    licensed->scrollToItem(burner->child(0));
    QTest::mouseClick(licensed->viewport(), Qt::LeftButton, Qt::NoModifier,
                      licensed->visualItemRect(burner->child(0)).center());
    auto* info = Find<QPlainTextEdit>(applications, "txtFileInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->toPlainText().isEmpty());
    // The licence page entered for the burner opens from its node's menu; the tools have none.
    const auto webLicenceOf = [&](QTreeWidget* tree, QTreeWidgetItem* node, const char* action) {
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(node).center());
        auto* item = applications->findChild<QAction*>(QLatin1String(action));
        ASSERT_NE(item, nullptr) << action;
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
    };
    // Kept as a base because the list of opened addresses grows through the whole test; one more
    // entry means that this action opened exactly one page.
    const qsizetype openedPages = desktop_.Opened().size();
    messages_.Clear();
    webLicenceOf(licensed, burner, "mnuLicensedPopupWebLicense");
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(desktop_.Opened().size(), openedPages + 1);
    // The page was typed without a scheme. Parsed as it stands, QUrl would treat it all as a path
    // and leave the host empty, so a filled host shows that a full address was made of it.
    EXPECT_EQ(desktop_.Opened().last().host(), QStringLiteral("www.acme.example"));
    EXPECT_EQ(desktop_.Opened().last().path(), QStringLiteral("/licence"));
    ASSERT_NE(unlicensed, nullptr);
    ASSERT_EQ(unlicensed->topLevelItemCount(), 1);
    messages_.Clear();
    webLicenceOf(unlicensed, unlicensed->topLevelItem(0), "mnuUnlicensedPopupWebLicense");
    EXPECT_EQ(messages_.Texts(), QStringList {QStringLiteral("No web-site listed for this program.")});
    // Still one page more than at the start: the program without a web page must give the message
    // and open nothing.
    EXPECT_EQ(desktop_.Opened().size(), openedPages + 1);
    messages_.Clear();
    ASSERT_TRUE(Click(applications, "cmdNext"));

    // Video: both clips play, the Video CD track through the MPEG-1 program-stream demuxer.
    const QString extract
        = QDir::toNativeSeparators(HomeFolder()) + QDir::separator() + QStringLiteral("extract") + QDir::separator();
    const QString discRoot = QDir::toNativeSeparators(disc_->Root()) + QDir::separator();
    // Extracted files lie below "extract" under the disc's own path with the drive's root cut off.
    // If that root were "/" and the disc "/tmp/d/", the folder would be "extract/tmp/d/".
    const QString archived = extract + discRoot.mid(DriveList::RootPath(DriveText()).size());
    const auto inDisc = [&](const QString& relative) { return disc_->Listed(relative); };
    // Looks at the folder each time it is called, so it finds the real spelling only after the
    // scan has unpacked the archives.
    const auto inArchive = [&](const QString& relative) { return FixtureDisc::RealBelow(archived, relative); };
    // The session lists: the DVD title file is found but belongs to no review screen; the
    // nested archive and the self-extracting program were expanded.
    EXPECT_TRUE(Session().FoundFiles.Entries().contains(inDisc(QStringLiteral("VIDEO_TS/VTS_01_1.VOB"))));
    // README has no extension and goes to the external files, while READ.ME is expected among the
    // found files and turns up later on the text screen.
    EXPECT_TRUE(Session().ExternalFiles.Entries().contains(inDisc(QStringLiteral("README"))));
    EXPECT_TRUE(Session().FoundFiles.Entries().contains(inDisc(QStringLiteral("READ.ME"))));
    // Asked for in capitals; RealBelow finds the file in whatever case the extraction gave it.
    EXPECT_TRUE(Session().FoundFiles.Entries().contains(inArchive(QStringLiteral("SETUP.EXE/INSTALL.TXT"))));
    QWidget* video = WaitForWindow(QStringLiteral("frmScanResultsVideo"));
    ASSERT_NE(video, nullptr);
    messages_.Clear();
    // The order of selection matters: the log compared near the end lists the files in the order
    // they were ticked here.
    SelectFiles(video, "gridVideoResults",
                {inDisc(QStringLiteral("Video/clip.avi")), inDisc(QStringLiteral("MPEGAV/AVSEQ01.DAT")),
                 inDisc(QStringLiteral("Video/Trailer.MOV"))});
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    // Three rows, so the DVD title file checked above is not offered as a video.
    EXPECT_EQ(Column(Find<Grid>(video, "gridVideoResults"), 1).size(), 3);
    ASSERT_TRUE(Click(video, "cmdNext"));

    // Audio: one of the two played.
    QWidget* audio = WaitForWindow(QStringLiteral("frmScanResultsAudio"));
    ASSERT_NE(audio, nullptr);
    SelectFiles(audio, "gridAudioResults", {inDisc(QStringLiteral("Music/Song.mp3"))});
    // A double-click hands the song to the desktop's own player.
    const qsizetype openedSongs = desktop_.Opened().size();
    // The song is already ticked. The log must still name it once, so selecting it again may not
    // add a second entry.
    SelectFiles(audio, "gridAudioResults", {inDisc(QStringLiteral("Music/Song.mp3"))}, true);
    ASSERT_EQ(desktop_.Opened().size(), openedSongs + 1);
    EXPECT_EQ(desktop_.Opened().last().toLocalFile(), disc_->Real(QStringLiteral("Music/Song.mp3")));
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(Click(audio, "cmdNext"));

    // Images: the damaged one is refused and stays unticked; the archived one shows.
    QWidget* images = WaitForWindow(QStringLiteral("frmScanResultsImages"));
    ASSERT_NE(images, nullptr);
    SelectFiles(images, "gridImageResults", {inDisc(QStringLiteral("Pics/logo.jpg"))});
    // A double-click shows the picture full screen; a key closes it again.
    SelectFiles(images, "gridImageResults", {inDisc(QStringLiteral("Pics/logo.jpg"))}, true);
    QWidget* fullScreen = WaitForWindow(QStringLiteral("frmFullScreenViewer"));
    ASSERT_NE(fullScreen, nullptr);
    QTest::keyClick(fullScreen, Qt::Key_Escape);
    // The viewer has to be gone before the next click goes to the grid behind it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return VisibleWindow(QStringLiteral("frmFullScreenViewer")) == nullptr; }));
    SelectFiles(images, "gridImageResults", {inDisc(QStringLiteral("Pics/broken.jpg"))});
    // The messages were empty when the audio screen was left, so this also proves that neither the
    // single nor the double click on the good picture complained.
    EXPECT_EQ(messages_.Texts(), QStringList {QStringLiteral("Can not display image - it may be corrupt.")});
    messages_.Clear();
    SelectFiles(images, "gridImageResults", {inArchive(QStringLiteral("Extras/bundle.zip/images/Pic.jpg"))});
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(Ticked(images, "gridImageResults", inDisc(QStringLiteral("Pics/broken.jpg"))));

    // Back once: the audio screen as it was left, its tick kept; Next again, the images too.
    ASSERT_TRUE(Click(images, "cmdPrevious"));
    // Compares the window itself, not just its name: going back must show the same screen again,
    // not a newly built one without its ticks.
    ASSERT_EQ(WaitForWindow(QStringLiteral("frmScanResultsAudio")), audio);
    EXPECT_TRUE(Ticked(audio, "gridAudioResults", inDisc(QStringLiteral("Music/Song.mp3"))));
    EXPECT_FALSE(Ticked(audio, "gridAudioResults", inDisc(QStringLiteral("music/tone.wav"))));
    ASSERT_TRUE(Click(audio, "cmdNext"));
    ASSERT_EQ(WaitForWindow(QStringLiteral("frmScanResultsImages")), images);
    EXPECT_TRUE(Ticked(images, "gridImageResults", inDisc(QStringLiteral("Pics/logo.jpg"))));
    ASSERT_TRUE(Click(images, "cmdNext"));

    // Text: plain, hidden and archived texts show; the file no read can reach is refused.
    QWidget* text = WaitForWindow(QStringLiteral("frmScanResultsText"));
    ASSERT_NE(text, nullptr);
    SelectFiles(text, "gridTextResults",
                {inDisc(QStringLiteral("Docs/notes.txt")), inDisc(QStringLiteral("READ.ME")),
                 inDisc(QStringLiteral(".hidden.nfo")), inDisc(QStringLiteral("Docs/Tom & Jerry's <Música>.txt")),
                 inArchive(QStringLiteral("Extras/bundle.zip/docs/guide.txt"))});
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    // The status pictures: the hidden file's and the archived file's, none for a plain one.
    {
        auto* grid = Find<Grid>(text, "gridTextResults");
        // Column 0 holds the status picture. It is turned into a QImage because images can be
        // compared by content, which QPixmap does not offer.
        const auto status
            = [&](const QString& listed) { return grid->Model()->Picture(GridRowOf(grid, 1, listed), 0).toImage(); };
        const QImage hidden = status(inDisc(QStringLiteral(".hidden.nfo")));
        const QImage zipped = status(inArchive(QStringLiteral("Extras/bundle.zip/docs/guide.txt")));
        EXPECT_FALSE(hidden.isNull());
        EXPECT_FALSE(zipped.isNull());
        EXPECT_NE(hidden, zipped);
        EXPECT_TRUE(status(inDisc(QStringLiteral("Docs/notes.txt"))).isNull());
    }
    const auto preview = [&] {
        // Read through the plainText property, so the lookup does not depend on the box's exact
        // widget class.
        const QWidget* box = Find<QWidget>(text, "txtSelectedText");
        return box == nullptr ? QString() : box->property("plainText").toString();
    };
    // The archived guide was selected last, so its words are the ones on view.
    EXPECT_TRUE(preview().contains(QStringLiteral("How to use the bundle."))) << preview().toStdString();
    {
        // Watches only while the two unreadable files are selected; the thread is joined at the
        // end of the block. A screen that blocked on the pipe would be let go after about two
        // seconds, and the count would no longer be zero.
        PipeWatch watch({disc_->Real(QStringLiteral("Docs/pipe.txt"))});
        SelectFiles(text, "gridTextResults",
                    {inDisc(QStringLiteral("Docs/blocked.txt")), inDisc(QStringLiteral("Docs/pipe.txt"))});
        EXPECT_EQ(watch.Rescues(), 0) << "the text screen waited on the named pipe";
    }
    // Two copies of the message, one for each refused file.
    EXPECT_EQ(messages_.Texts(), QStringList(2, QStringLiteral("Can not display file as text.")));
    messages_.Clear();
    EXPECT_FALSE(Ticked(text, "gridTextResults", inDisc(QStringLiteral("Docs/blocked.txt"))));
    EXPECT_FALSE(Ticked(text, "gridTextResults", inDisc(QStringLiteral("Docs/pipe.txt"))));
    // A refused file must leave the earlier preview in place, so the guide's text is still
    // expected.
    EXPECT_TRUE(preview().contains(QStringLiteral("How to use the bundle."))) << preview().toStdString();
    ASSERT_TRUE(Click(text, "cmdNext"));

    // External files: opening one hands it to the desktop and ticks it.
    QWidget* external = WaitForWindow(QStringLiteral("frmScanResultsOther"));
    ASSERT_NE(external, nullptr);
    // The size line: the external files' megabytes against the whole disc's.
    const QString details = Find<QLabel>(external, "lblFileDetails")->text();
    // The total depends on the sizes the encoders produced, so only its form with two decimals is
    // checked.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^External Files 0\\.00 MB / Total Files \\(Uncompressed\\) [0-9]+\\.[0-9]{2} MB$"))
                    .match(details)
                    .hasMatch())
        << details.toStdString();
    // The pattern would also accept a total of zero; this rules it out.
    EXPECT_NE(details, QStringLiteral("External Files 0.00 MB / Total Files (Uncompressed) 0.00 MB"));
    // The extension filter is built but never offered to the operator.
    for (const char* hidden : {"lblExtensionLimiter", "txtExtensionLimiter", "cmdGo"})
        EXPECT_FALSE(Find<QWidget>(external, hidden)->isVisible()) << hidden;
    const qsizetype openedBefore = desktop_.Opened().size();
    SelectFiles(external, "gridTextResults", {inDisc(QStringLiteral("README"))}, true);
    ASSERT_EQ(desktop_.Opened().size(), openedBefore + 1);
    EXPECT_EQ(desktop_.Opened().last().toLocalFile(), disc_->Real(QStringLiteral("README")));
    EXPECT_TRUE(Ticked(external, "gridTextResults", inDisc(QStringLiteral("README"))));
    ASSERT_TRUE(Click(external, "cmdNext"));

    // Twelve entries, grouped by screen and in order of selection. The broken picture, the dead
    // link and the pipe were clicked too but are missing here, because a refused file is not
    // logged.
    EXPECT_EQ(CheckedLog(),
              (QStringList {
                  QStringLiteral("Video ") + inDisc(QStringLiteral("Video/clip.avi")),
                  QStringLiteral("Video ") + inDisc(QStringLiteral("MPEGAV/AVSEQ01.DAT")),
                  QStringLiteral("Video ") + inDisc(QStringLiteral("Video/Trailer.MOV")),
                  QStringLiteral("Audio ") + inDisc(QStringLiteral("Music/Song.mp3")),
                  QStringLiteral("Image ") + inDisc(QStringLiteral("Pics/logo.jpg")),
                  QStringLiteral("Image ") + inArchive(QStringLiteral("Extras/bundle.zip/images/Pic.jpg")),
                  QStringLiteral("Text ") + inDisc(QStringLiteral("Docs/notes.txt")),
                  QStringLiteral("Text ") + inDisc(QStringLiteral("READ.ME")),
                  QStringLiteral("Text ") + inDisc(QStringLiteral(".hidden.nfo")),
                  QStringLiteral("Text ") + inDisc(QStringLiteral("Docs/Tom & Jerry's <Música>.txt")),
                  QStringLiteral("Text ") + inArchive(QStringLiteral("Extras/bundle.zip/docs/guide.txt")),
                  QStringLiteral("External ") + inDisc(QStringLiteral("README")),
              }));

    // The summary: every count as the screens wrote it.
    QWidget* summary = WaitForWindow(QStringLiteral("frmScanSummary"));
    ASSERT_NE(summary, nullptr);
    // Totals count the files listed, checked ones the files ticked. Images, for example, are the
    // four in Pics plus the one inside the archive, and two of them could be ticked. For text,
    // seven were tried and two refused, which leaves five.
    const QList<std::pair<const char*, const char*>> counts = {
        {"lblUnlicensedTotal", "1"}, {"lblLicensedTotal", "2"}, {"lblUnknownTotal", "2"}, {"lblVideoTotal", "3"},
        {"lblVideoChecked", "3"},    {"lblAudioTotal", "2"},    {"lblAudioChecked", "1"}, {"lblImagesTotal", "5"},
        {"lblImagesChecked", "2"},   {"lblTextTotal", "9"},     {"lblTextChecked", "5"},  {"lblExternalTotal", "3"},
        {"lblExternalChecked", "1"},
    };
    for (const auto& [name, value] : counts)
        EXPECT_EQ(SummaryCount(summary, name), QLatin1String(value)) << name;

    // Options from the summary: a new default report type shows on the summary at once.
    EXPECT_TRUE(Find<QAbstractButton>(summary, "optHTML")->isChecked());
    SetOptions(summary, DriveText(), false, true);
    EXPECT_TRUE(Find<QAbstractButton>(summary, "optText")->isChecked());

    // Full Report, HTML and then plain text, compared line by line.
    const QString reports = QDir(HomeFolder()).filePath(QStringLiteral("reports"));
    // The options dialog has just left text chosen, so the first round really has to switch the
    // type. Each round then checks the file's name, its opening on the desktop and its contents.
    for (const auto& [option, extension] : {std::pair {"optHTML", "html"}, std::pair {"optText", "txt"}}) {
        SCOPED_TRACE(extension);
        auto* type = Find<QAbstractButton>(summary, option);
        ClickOption(type);
        ASSERT_TRUE(type->isChecked());
        messages_.Clear();
        ASSERT_TRUE(Click(summary, "cmdPrintReport"));
        EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
        const QString written = QDir(reports).filePath(kCatalogue + QLatin1Char('.') + QLatin1String(extension));
        ASSERT_TRUE(QFile::exists(written));
        ASSERT_FALSE(desktop_.Opened().isEmpty());
        // Both paths are normalised, so a difference in separators or redundant parts does not
        // fail the comparison.
        EXPECT_EQ(QDir::cleanPath(desktop_.Opened().last().toLocalFile()), QDir::cleanPath(written));
        // The result describes the first mismatch or is empty when the report agrees, so it serves
        // as both the check and the failure message.
        const QString difference
            = CompareWithExpected(written, QStringLiteral("whole_scan.") + QLatin1String(extension), Placeholders());
        EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    }

    // Full Report again: the operator is asked before the earlier report is overwritten,
    // and a No leaves it as it was.
    {
        const QString html = QDir(reports).filePath(kCatalogue + QStringLiteral(".html"));
        const QFileInfo before(html);
        // The loop ended with text chosen, so HTML has to be picked again to hit the existing
        // file.
        ClickOption(Find<QAbstractButton>(summary, "optHTML"));
        const qsizetype opened = desktop_.Opened().size();
        messages_.Clear();
        // Queued before the click, because the question is asked and answered while the click is
        // still being handled.
        messages_.SetNextAnswers({MessageAnswer::No});
        ASSERT_TRUE(Click(summary, "cmdPrintReport"));
        EXPECT_EQ(messages_.Texts(),
                  QStringList {QStringLiteral(
                      "A report for this media already exists. Are you sure you want to overwrite this file?")});
        // After a No the old report must not be opened either.
        EXPECT_EQ(desktop_.Opened().size(), opened);
        EXPECT_EQ(QFileInfo(html).size(), before.size());
    }

    // Finish: the main menu, with the same client chosen.
    ASSERT_TRUE(Click(summary, "cmdFinish"));
    auto* menu = WaitForScreen<frmMainMenu>();
    ASSERT_NE(menu, nullptr);
    // The client was never chosen again, so box and session must both have kept it through the
    // scan.
    EXPECT_EQ(Find<QComboBox>(menu, "cmbClientName")->currentText(), QStringLiteral("Northwind Discs"));
    EXPECT_EQ(Session().CurrentClientName, QStringLiteral("Northwind Discs"));

    // Reports: the viewer lists both.
    ASSERT_TRUE(Click(menu, "cmdReports"));
    QWidget* viewer = WaitForWindow(QStringLiteral("frmReportViewer"));
    ASSERT_NE(viewer, nullptr);
    auto* reportGrid = Find<Grid>(viewer, "gridReports");
    ASSERT_NE(reportGrid, nullptr);
    // The viewer lists the folder once it is on view.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reportGrid->Rows() == 2; }));
    const QString all = Column(reportGrid, 1).join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(kCatalogue + QStringLiteral(".html"), Qt::CaseInsensitive)) << all.toStdString();
    EXPECT_TRUE(all.contains(kCatalogue + QStringLiteral(".txt"), Qt::CaseInsensitive)) << all.toStdString();
    // A double-click reopens the report with its program.
    const int textRow = GridRowOf(reportGrid, 1, kCatalogue + QStringLiteral(".txt"));
    ASSERT_GE(textRow, 0) << all.toStdString();
    ClickRow(reportGrid, textRow, 1, true);
    ASSERT_FALSE(desktop_.Opened().isEmpty());
    EXPECT_EQ(QDir::cleanPath(desktop_.Opened().last().toLocalFile()),
              QDir::cleanPath(QDir(reports).filePath(kCatalogue + QStringLiteral(".txt"))));
    EXPECT_FALSE(desktop_.Ended());
}

// Runs the whole journey once for each engine in the list, with EngineParamName supplying the name
// that tells the runs apart. Every run gets its own fixture and so builds its own disc.
INSTANTIATE_TEST_SUITE_P(Engines, WholeScanJourney, ::testing::ValuesIn(DatabaseEngines()), EngineParamName);

} // namespace
} // namespace telva::test
