/*
 * Gives each test a fresh disc folder and an empty session, and fills them with media for the
 * screens to list. Making media is slow, so each file is made once per process in a shared folder
 * and copied onto the disc under the name a test wants. Listing a path adds it to the session's
 * found files, which the screens read, and the row helpers then turn listed paths into clicks on
 * the grid. TearDown takes down the shared wizard and player state so that nothing reaches the
 * next test.
 */
#include "AvScreenFixture.h"

#include "scan/ScanWizard.h"
#include "shell/Exit.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace telva::test {
namespace {

// Lives until the process ends, unlike the disc folder of each test, so the paths remembered below
// stay valid from test to test.
QTemporaryDir& MadeMedia()
{
    static QTemporaryDir folder;
    return folder;
}

// Runs make only the first time a key is seen, handing it a path of its own in the shared folder.
// An empty result is remembered too, so a failed file is not tried again.
QString MadeOnce(const QString& key, const std::function<QString(const QString& folder)>& make)
{
    static QHash<QString, QString> made;
    auto found = made.constFind(key);
    if (found != made.cend())
        return *found;
    const QString path = make(MadeMedia().path() + QLatin1Char('/') + key);
    made.insert(key, path);
    return path;
}

} // namespace

void AvScreenFixture::SetUp()
{
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(disc_.isValid());
    qputenv("TELVA_HOME", QFile::encodeName(home_.path()));
    ScanSession& session = Session();
    session.ClearScan();
}

void AvScreenFixture::TearDown()
{
    // The screens go first, while the player hooks and the application folder they may use are
    // still in place.
    Wizard().DiscardResultScreens();
    for (WizardStep step :
         {WizardStep::Applications, WizardStep::Video, WizardStep::Audio, WizardStep::Images, WizardStep::Summary})
        Wizard().SetFactory(step, nullptr);
    ReviewMediaPlayers() = {};
    qunsetenv("TELVA_HOME");
}

QString AvScreenFixture::List(const QString& diskPath)
{
    const QString& listed = diskPath;
    Session().FoundFiles.Append(listed);
    ++Session().FilesScanned;
    return listed;
}

QString AvScreenFixture::ListMedia(const MediaKind& kind, const QString& name, const QString& folder)
{
    QString failure;
    const QString made
        = MadeOnce(QLatin1String(kind.name), [&](const QString& where) { return MakeMedia(kind, where, &failure); });
    EXPECT_FALSE(made.isEmpty()) << failure.toStdString();
    const QString target = QDir(folder.isEmpty() ? disc_.path() : folder).filePath(name);
    // The target folder may be one named after an archive that nothing has made yet. QFile::copy
    // does not overwrite, so a name should be used once per test.
    QDir().mkpath(QFileInfo(target).path());
    QFile::copy(made, target);
    return List(target);
}

QString AvScreenFixture::ListMovie(const QString& name, int width, int height)
{
    // The size is part of the key, as in movie160x120, so each size is made once and never mixed
    // up with another.
    const QString key = QStringLiteral("movie%1x%2").arg(width).arg(height);
    const QString made = MadeOnce(
        key, [&](const QString& where) { return MakeMovie(where + QStringLiteral("/m.mov"), width, height); });
    EXPECT_FALSE(made.isEmpty());
    const QString target = QDir(disc_.path()).filePath(name);
    QFile::copy(made, target);
    return List(target);
}

QString AvScreenFixture::ListCorrupt(const QString& name)
{
    return List(MakeCorrupt(QDir(disc_.path()).filePath(name)));
}

QString AvScreenFixture::ListFile(const QString& name)
{
    const QString target = QDir(disc_.path()).filePath(name);
    QDir().mkpath(QFileInfo(target).path());
    QFile file(target);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not media");
    return List(target);
}

// Starts below the heading row and compares column 1, which holds the listed path.
int AvScreenFixture::RowOf(const Grid* grid, const QString& listedPath)
{
    for (int row = 1; row < grid->Rows(); ++row) {
        if (grid->TextMatrix(row, 1) == listedPath)
            return row;
    }
    return -1;
}

// Grid rows include the headings and model rows do not, so with one heading row grid row 1 is
// model row 0.
QPoint AvScreenFixture::CellCentre(const Grid* grid, int row, int col)
{
    return grid->visualRect(grid->model()->index(row - grid->FixedRows(), col)).center();
}

void AvScreenFixture::ClickRow(Grid* grid, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(grid, row));
}

void AvScreenFixture::DoubleClickRow(Grid* grid, int row)
{
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(grid, row));
}

bool AvScreenFixture::Ticked(const Grid* grid, int row)
{
    // The tick is a picture in the last column; an empty cell there means not ticked.
    return !grid->Model()->Picture(row, grid->Cols() - 1).isNull();
}

} // namespace telva::test
