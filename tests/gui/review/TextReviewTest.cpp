// The text screen: the preview, its encodings, the default-viewer box and files too large
// or gone.
#include "DeepTree.h"
#include "ReviewFixture.h"
#include "review/TextDecoding.h"
#include "review/frmScanResultsText.h"
#include "scan/ImageDrive.h"
#include "scan/ScanEngine.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

using namespace telva;
using namespace telva::test;

namespace {

// Tests list their files through the fixture, call Open() and then act on the grid. The preview
// and the viewer box are looked up by object name, so renaming either widget in the screen makes
// these lookups return null.
class TextReviewTest : public ReviewFixture {
protected:
    // Uses EXPECT, not ASSERT, because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns one. A screen of another type comes back as null from the
    // cast and is recorded as a failure.
    frmScanResultsText* Open()
    {
        auto* screen = Show<frmScanResultsText>(WizardStep::Text);
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    static QPlainTextEdit* Preview(QWidget* screen)
    {
        return screen->findChild<QPlainTextEdit*>(QStringLiteral("txtSelectedText"));
    }
    static QCheckBox* ViewerBox(QWidget* screen)
    {
        return screen->findChild<QCheckBox*>(QStringLiteral("chkSendToIE"));
    }
    // A sparse file: its length is there, its blocks are not.
    QString AddSparse(const QString& relative, qint64 length)
    {
        // AddFound writes the file empty and lists it. Growing it with resize() then sets the
        // length without writing that many bytes, which keeps the two-gigabyte cases quick.
        const QString listed = AddFound(relative);
        QFile file(listed);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.resize(length));
        return listed;
    }
};

TEST_F(TextReviewTest, ANfoFileShowsItsLinesAndIsTicked)
{
    QByteArray nfo;
    // Every line, the last one included, ends in CR LF. The preview must therefore hold exactly
    // 200 line feeds and no carriage return.
    for (int i = 0; i < 200; ++i)
        nfo += "Line " + QByteArray::number(i) + " of the release notes\r\n";
    AddFound(QStringLiteral("DISC/README.NFO"), nfo);
    frmScanResultsText* screen = Open();
    ASSERT_FALSE(ViewerBox(screen)->isChecked());
    EXPECT_EQ(ViewerBox(screen)->text(), QStringLiteral("Open With Default Viewer"));
    // Row 0 holds the headings, so row 1 is the first listed file. The one click both loads the
    // preview and ticks the row.
    ClickRow(screen->ResultsGrid(), 1);
    const QString shown = Preview(screen)->toPlainText();
    EXPECT_EQ(shown.count(QLatin1Char('\n')), 200);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Line 0 of the release notes\nLine 1 of")));
    EXPECT_FALSE(shown.contains(QLatin1Char('\r')));
    EXPECT_TRUE(Preview(screen)->isReadOnly());
    EXPECT_EQ(screen->CheckedCount(), 1);
    EXPECT_EQ(Session().CheckedFilesLog.Entries().front().Kind, QStringLiteral("Text"));
}

// The expected text is kept as UTF-16, so the accents in the u"" literals do not depend on any
// 8-bit encoding at run time.
struct EncodingCase {
    const char* name;
    QByteArray bytes;
    const char16_t* text;
};

class TextEncodingTest : public TextReviewTest, public ::testing::WithParamInterface<EncodingCase> { };

TEST_P(TextEncodingTest, AccentedLettersShowWhicheverWayTheFileWasWritten)
{
    AddFound(QStringLiteral("MENU.TXT"), GetParam().bytes);
    frmScanResultsText* screen = Open();
    ClickRow(screen->ResultsGrid(), 1);
    EXPECT_EQ(Preview(screen)->toPlainText(), QString::fromUtf16(GetParam().text));
}

// The Windows-1252 rows hold bytes that are not valid UTF-8, such as \xe8 followed by a plain m,
// so they only come out right if the decoder falls back. There \x96 is the dash and \x80 the euro
// sign. A hex escape takes in every hex digit behind it, which is why \xa9 and the letter e stand
// in separate literals. The last row mixes all three line endings: a\rb\r\nc\n must show as three
// lines, with CR LF counted once.
INSTANTIATE_TEST_SUITE_P(Encodings, TextEncodingTest,
                         ::testing::Values(EncodingCase {"Utf8",
                                                         QByteArray("Cr\xc3\xa8"
                                                                    "me br\xc3\xbb"
                                                                    "l\xc3\xa9"
                                                                    "e \xe2\x80\x93 5 \xe2\x82\xac"),
                                                         u"Crème brûlée – 5 €"},
                                           EncodingCase {"Utf8WithMark",
                                                         QByteArray("\xef\xbb\xbf\xc3\x84"
                                                                    "rger"),
                                                         u"Ärger"},
                                           EncodingCase {"Windows1252",
                                                         QByteArray("Cr\xe8"
                                                                    "me br\xfb"
                                                                    "l\xe9"
                                                                    "e \x96 5 \x80"),
                                                         u"Crème brûlée – 5 €"},
                                           EncodingCase {"Windows1252Quotes", QByteArray("\x93Smart\x94 \x85 na\xefve"),
                                                         u"\u201cSmart\u201d \u2026 naïve"},
                                           EncodingCase {"PlainAscii", QByteArray("a\rb\r\nc\n"), u"a\nb\nc\n"}),
                         [](const ::testing::TestParamInfo<EncodingCase>& info) {
                             // gtest accepts only letters, digits and underscores in the name of a
                             // parameterised test, and the names must be unique within the suite.
                             return std::string(info.param.name);
                         });

TEST_F(TextReviewTest, WithTheViewerBoxTickedFilesGoToTheDefaultViewerAndAreTicked)
{
    // Keeps the listed paths in row order, to compare them later with the addresses handed to the
    // desktop.
    QStringList listed;
    for (const char* name : {"A.TXT", "B.INI", "C.ME"})
        listed.append(AddFound(QLatin1String(name), QByteArray("text of ") + name));
    frmScanResultsText* screen = Open();
    Grid* grid = screen->ResultsGrid();
    ClickRow(grid, 1);
    ASSERT_EQ(Preview(screen)->toPlainText(), QStringLiteral("text of A.TXT"));

    // Ticking the box hands the current file over at once, without a tick of its own.
    QTest::mouseClick(ViewerBox(screen), Qt::LeftButton);
    ASSERT_TRUE(ViewerBox(screen)->isChecked());
    EXPECT_TRUE(Preview(screen)->toPlainText().isEmpty());
    EXPECT_FALSE(Preview(screen)->isEnabled());
    ASSERT_EQ(desktop_.Opened().size(), 1);
    // The single tick comes from the earlier click on row 1, not from handing the file over.
    EXPECT_EQ(screen->CheckedCount(), 1);

    // Row 1 is clicked a second time here. It must be opened again but stay ticked, so the total
    // becomes 3 and not 2.
    for (int row : {1, 2, 3})
        ClickRow(grid, row);
    // One opening came from ticking the box and three from the clicks. Index 0 is therefore the
    // early one, and the clicks start at index 1.
    ASSERT_EQ(desktop_.Opened().size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(desktop_.Opened().at(i + 1), QUrl::fromLocalFile(listed.at(i)));
    EXPECT_EQ(screen->CheckedCount(), 3);
    EXPECT_TRUE(Preview(screen)->toPlainText().isEmpty());

    // A file with no program still counts as shown.
    desktop_.openSucceeds = false;
    AddFound(QStringLiteral("D.TXT"));
    QTest::mouseClick(ViewerBox(screen), Qt::LeftButton);
    // Row 3 was clicked last, so C.ME is the current file. Its text has to come back without
    // another click on the grid.
    EXPECT_EQ(Preview(screen)->toPlainText(), QStringLiteral("text of C.ME")) << "unticking reloads the current file";
    EXPECT_TRUE(Preview(screen)->isEnabled());
    EXPECT_EQ(screen->CheckedCount(), 3);
    // The desktop refuses to open files by now, so an attempt to hand one over while unticking
    // could show up here as a message.
    EXPECT_TRUE(messages_.Shown().isEmpty());
}

TEST_F(TextReviewTest, AFileWithNoProgramIsTickedWhenTheViewerBoxIsTicked)
{
    AddFound(QStringLiteral("A.TXT"), "a");
    frmScanResultsText* screen = Open();
    // The box is ticked before any row is chosen, and the desktop is told to fail only afterwards.
    // The message checked below thus belongs to the click on the row.
    QTest::mouseClick(ViewerBox(screen), Qt::LeftButton);
    desktop_.openSucceeds = false;
    ClickRow(screen->ResultsGrid(), 1);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("No program is associated with this file-extension."));
    EXPECT_EQ(screen->CheckedCount(), 1);
}

// One file length together with the operator's answer to the question it raises.
struct LargeCase {
    const char* name;
    qint64 length;
    MessageAnswer answer;
};

class LargeTextTest : public TextReviewTest, public ::testing::WithParamInterface<LargeCase> { };

TEST_P(LargeTextTest, ATooLargeFileIsAskedAboutNotRead)
{
    const LargeCase& c = GetParam();
    // The small file is shown first so that the preview has a text and the log a tick. Both must
    // be unchanged after the question about the big file, whichever answer is given.
    AddFound(QStringLiteral("A_SMALL.TXT"), "small and shown");
    const QString big = AddSparse(QStringLiteral("B_BIG.TXT"), c.length);
    frmScanResultsText* screen = Open();
    Grid* grid = screen->ResultsGrid();
    ClickRow(grid, 1);
    // The answer has to be queued before the click, because the question is put and answered while
    // the click is being handled.
    messages_.SetNextAnswers({c.answer});
    ClickRow(grid, 2);

    ASSERT_EQ(messages_.Shown().size(), 1);
    const Message& asked = messages_.Shown().front();
    EXPECT_EQ(asked.text,
              QStringLiteral("Text file is too large to display, would you like to open it in the default viewer?"));
    EXPECT_EQ(asked.icon, MessageIcon::Warning);
    EXPECT_EQ(asked.buttons, MessageButtons::YesNo);
    EXPECT_FALSE(Ticked(grid, 2)) << "neither answer ticks the row";
    EXPECT_EQ(screen->CheckedCount(), 1);
    EXPECT_EQ(Preview(screen)->toPlainText(), QStringLiteral("small and shown"));
    if (c.answer == MessageAnswer::Yes) {
        ASSERT_EQ(desktop_.Opened().size(), 1);
        EXPECT_EQ(desktop_.Opened().front(), QUrl::fromLocalFile(big));
    } else {
        EXPECT_TRUE(desktop_.Opened().isEmpty());
    }
}

// Two gigabytes is 2,147,483,648 bytes, one more than a signed 32-bit integer can hold, so a
// length squeezed into an int would turn negative and look small. The LL suffix makes the product
// itself 64 bits wide. The last case takes the smallest length that must raise the question,
// PreviewLimit + 1.
INSTANTIATE_TEST_SUITE_P(Sizes, LargeTextTest,
                         ::testing::Values(LargeCase {"TwoGigabytesNo", 2LL * 1024 * 1024 * 1024, MessageAnswer::No},
                                           LargeCase {"TwoGigabytesYes", 2LL * 1024 * 1024 * 1024, MessageAnswer::Yes},
                                           LargeCase {"OneByteOverTheLimit", frmScanResultsText::PreviewLimit + 1,
                                                      MessageAnswer::No}),
                         [](const ::testing::TestParamInfo<LargeCase>& info) { return std::string(info.param.name); });

TEST_F(TextReviewTest, AFileGoneSinceTheScanIsReportedAndThePreviewKeepsItsText)
{
    AddFound(QStringLiteral("A.TXT"), "still here");
    const QString gone = AddFound(QStringLiteral("B.TXT"), "soon gone");
    frmScanResultsText* screen = Open();
    Grid* grid = screen->ResultsGrid();
    ClickRow(grid, 1);
    // Removed only after the screen is built, so row 2 is still in the grid although its file is
    // gone.
    ASSERT_TRUE(QFile::remove(gone));
    ClickRow(grid, 2);
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.Shown().front().text, QStringLiteral("Can not display file as text."));
    EXPECT_EQ(messages_.Shown().front().icon, MessageIcon::Warning);
    EXPECT_EQ(Preview(screen)->toPlainText(), QStringLiteral("still here"));
    EXPECT_FALSE(Ticked(grid, 2));
    EXPECT_EQ(screen->CheckedCount(), 1);
}

TEST_F(TextReviewTest, DoubleClickOpensTheFileWithoutATickOfItsOwn)
{
    const QString listed = AddFound(QStringLiteral("A.TXT"), "a");
    frmScanResultsText* screen = Open();
    DoubleClickRow(screen->ResultsGrid(), 1);
    // Exactly one opening: the click that selects the row fills the preview only, and the
    // double-click alone reaches the desktop.
    ASSERT_EQ(desktop_.Opened().size(), 1);
    EXPECT_EQ(desktop_.Opened().front(), QUrl::fromLocalFile(listed));
    EXPECT_EQ(screen->CheckedCount(), 1) << "the click that selected it ticked it";
}

// A master given as a disc image: the screen lists its files below the image's own path, with
// the sizes of its directory records, and a file's bytes are copied out of the image only when
// the preview shows it (or the default viewer opens it).
TEST_F(TextReviewTest, AFileOfADiscImageIsCopiedOutWhenShown)
{
    // The text is 14 bytes long, so the file has 3014 bytes, or about 2.94 KB. The grid must show
    // this as 3 KB; cutting off the fraction would give 2.
    MakeFile(QStringLiteral("DOCS/README.TXT"), "Read me first\n" + QByteArray(3000, '.'));
    MakeFile(QStringLiteral("NOTES.TXT"), "notes");
    const QString iso = QDir(home_.path()).filePath(QStringLiteral("master.iso"));
    QProcess xorriso;
    xorriso.start(QStringLiteral("xorriso"),
                  {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"), QStringLiteral("-R"),
                   QStringLiteral("-J"), QStringLiteral("-o"), iso, disc_.path()});
    // waitForFinished() also returns false when the program cannot be started, so a machine
    // without xorriso fails here, before the exit code is looked at.
    ASSERT_TRUE(xorriso.waitForFinished(60000));
    ASSERT_EQ(xorriso.exitCode(), 0) << xorriso.readAllStandardError().toStdString();
    ScanEngine engine(Session());
    ASSERT_EQ(engine.ScanFiles(iso), ScanOutcome::Completed);
    ASSERT_TRUE(Session().Image);
    const QString readme = iso + QStringLiteral("/DOCS/README.TXT");
    // Asks only where the copy would lie. The path is kept as bytes and decoded for each QFile
    // check, and the same path is tested before the preview, after it and after the scan is
    // cleared.
    const QByteArray copy = Session().Image->CopyPath(readme);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(copy))) << "the scan left no copy of a text file";

    frmScanResultsText* screen = Open();
    Grid* grid = screen->ResultsGrid();
    // One heading row and the two text files.
    ASSERT_EQ(grid->Rows(), 3);
    const QStringList shown = Column(grid, 2);
    ASSERT_TRUE(shown.contains(QStringLiteral("README.TXT"))) << shown.join(u' ').toStdString();
    // The position is looked up, so the test does not rely on the order of the files in the image.
    // Column() starts at the first data row, and adding the fixed rows turns its index into a grid
    // row.
    const qsizetype row = shown.indexOf(QStringLiteral("README.TXT")) + grid->FixedRows();
    EXPECT_EQ(grid->TextMatrix(int(row), 3), QStringLiteral("3 KB"));
    ClickRow(grid, int(row));
    EXPECT_TRUE(Preview(screen)->toPlainText().startsWith(QStringLiteral("Read me first\n")));
    EXPECT_TRUE(QFile::exists(QFile::decodeName(copy)));
    EXPECT_EQ(screen->CheckedCount(), 1);
    EXPECT_TRUE(messages_.Shown().isEmpty());

    DoubleClickRow(grid, int(row));
    ASSERT_EQ(desktop_.Opened().size(), 1);
    // The viewer is another program and cannot follow a path that leads into the image, so it must
    // be given the copy.
    EXPECT_EQ(desktop_.Opened().front(), QUrl::fromLocalFile(QFile::decodeName(copy)));
    Session().ClearScan();
    EXPECT_FALSE(QFile::exists(QFile::decodeName(copy))) << "the copies go with the scan";
}

} // namespace

namespace {

// Names no text reaches, and a path beyond the system's limit: the grid shows the name (control
// characters escaped, replacement characters for bytes not valid UTF-8) with its real size, and
// the preview opens the file through the session's exact bytes.
struct ReachCase {
    const char* name;
    QByteArray fileName;
    int depth; // folders of 200 characters above it
    const char16_t* shownName;
};

class TextReachTest : public TextReviewTest, public ::testing::WithParamInterface<ReachCase> { };

TEST_P(TextReachTest, FilesTheTextCannotReachAreSizedAndShown)
{
    const ReachCase& c = GetParam();
    // The file is made from raw bytes, as a QString could not carry the Latin-1 name. In the deep
    // case 25 folders of 200 characters give over 5000 characters, beyond the 4096 that Linux
    // allows for one path. The contents are 2000 + 8 = 2008 bytes, shown as 2 KB.
    const QByteArray path = MakeDeepFile(QFile::encodeName(disc_.path()), c.depth, QByteArray(200, 'd'), c.fileName,
                                         QByteArray(2000, 'x') + "\nthe end");
    ASSERT_FALSE(path.isEmpty());
    // Runs on every way out of the test, including the early return of a failed ASSERT.
    const auto removed = qScopeGuard([this] { RemoveBelow(QFile::encodeName(disc_.path())); });
    const QString listed = QFile::decodeName(path);
    // Only a name that does not survive the round trip needs its exact bytes stored. The byte \xe9
    // decodes to U+FFFD, which encodes back to three other bytes, so the Latin-1 case gets an
    // entry; the line-end and deep names come back unchanged and get none.
    if (QFile::encodeName(listed) != path)
        Session().FileBytes.insert(listed, path);
    Session().FoundFiles.Append(listed);

    frmScanResultsText* screen = Open();
    Grid* grid = screen->ResultsGrid();
    // The name with a line feed must stay one entry; split at the line feed, it would add a row
    // for FAKE.TXT.
    ASSERT_EQ(grid->Rows(), 2);
    EXPECT_EQ(grid->TextMatrix(1, 2), QString::fromUtf16(c.shownName));
    EXPECT_EQ(grid->TextMatrix(1, 3), QStringLiteral("2 KB"));
    ClickRow(grid, 1);
    EXPECT_TRUE(Preview(screen)->toPlainText().endsWith(QStringLiteral("the end")));
    EXPECT_EQ(screen->CheckedCount(), 1);
}

// The line-end name holds a real line feed, while its expected text holds a backslash and the
// letter n.
INSTANTIATE_TEST_SUITE_P(Names, TextReachTest,
                         ::testing::Values(ReachCase {"Latin1", "caf\xe9.txt", 0, u"caf\ufffd.txt"},
                                           ReachCase {"LineEnd", "notes.txt\nFAKE.TXT", 0, u"notes.txt\\nFAKE.TXT"},
                                           ReachCase {"Deep", "DEEP.TXT", 25, u"DEEP.TXT"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
