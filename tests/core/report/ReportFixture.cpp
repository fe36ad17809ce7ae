/*
 * Builds the small scanned disc that the report tests run on: real files of chosen sizes in a
 * temporary folder, with a session, counts and two licence results filled in by hand to match. The
 * constructor points TELVA_HOME at that folder before it asks for the extract folder, and the
 * destructor puts the variable back. No scan and no catalogue matching runs here, so a file added
 * to the lists must also be entered in the counts and audits. The environment belongs to the whole
 * process, so two fixtures alive at once would disturb each other.
 */
#include "ReportFixture.h"

#include "shell/AppPaths.h"
#include "shell/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace telva::test {

ScannedDisc::ScannedDisc()
{
    // Kept apart from the saved value, because qgetenv gives an empty array both for an unset
    // variable and for one set to nothing.
    hadHome_ = qEnvironmentVariableIsSet("TELVA_HOME");
    savedHome_ = qgetenv("TELVA_HOME");
    home_ = QDir::toNativeSeparators(root_.filePath(QStringLiteral("home")));
    disc_ = QDir::toNativeSeparators(root_.filePath(QStringLiteral("disc")));
    QDir().mkpath(home_);
    QDir().mkpath(disc_);
    qputenv("TELVA_HOME", home_.toLocal8Bit());

    const QString extract = ExtractFolder();
    // Names on this disc are upper case, as on the discs the reports were first written for; the
    // lists hold the real paths.
    const auto onDisc
        = [this](const QString& relative) { return JoinPath(disc_, QDir::toNativeSeparators(relative.toUpper())); };
    const auto inExtract = [&extract](const QString& relative) {
        return JoinPath(extract, QDir::toNativeSeparators(relative.toUpper()));
    };

    // Sizes chosen for the size texts: 3 KB, 2 KB (1536 rounds to even), 2 KB (2560 too),
    // 0 KB, 1 KB, 5 KB, 1 KB (512 bytes), 1 KB (100 bytes), 2 KB.
    const QString setup = AddFile(onDisc(QStringLiteral("Setup.exe")), 3000);
    const QString crack = AddFile(onDisc(QStringLiteral("Tools/Crack.exe")), 1536);
    const QString intro = AddFile(onDisc(QStringLiteral("Video/Intro.avi")), 2560);
    const QString song = AddFile(onDisc(QString::fromUtf8("Music/été.mp3")), 0);
    const QString logo = AddFile(onDisc(QStringLiteral("Pics/Logo.jpg")), 1024);
    // Below the extract folder PICS.ZIP is a folder that holds the members; on the disc the same
    // relative path is the archive file itself.
    const QString photo = AddFile(inExtract(QStringLiteral("Archives/Pics.zip/Inner/Photo.jpg")), 5000);
    const QString mystery = AddFile(inExtract(QStringLiteral("Archives/Pics.zip/Mystery.exe")), 512);
    const QString zip = AddFile(onDisc(QStringLiteral("Archives/Pics.zip")), 100);
    const QString blob = AddFile(onDisc(QStringLiteral("Data/Tom & Jerry <1>.bin")), 2048);

    session.CurrentClientCode = QStringLiteral("7");
    session.CurrentClientName = QStringLiteral("O'Neill Media & Sons");
    session.CatalogueNumber = QStringLiteral("CAT-001");
    // The disc pass, then the pass over the extract folder.
    for (const QString& path : {setup, crack, intro, song, logo, photo, mystery})
        List(session.FoundFiles, path);
    for (const QString& path : {zip, blob})
        List(session.ExternalFiles, path);

    // The ticks are in mixed order, with the two images first and last, so a report that lists by
    // kind has to gather them from the log.
    Check(photo, QStringLiteral("Image"));
    Check(intro, QStringLiteral("Video"));
    Check(song, QStringLiteral("Audio"));
    Check(blob, QStringLiteral("External"));
    Check(logo, QStringLiteral("Image"));

    // These texts must agree with the lists and ticks above: two images (logo and photo) both
    // ticked, two external files (zip and blob) with only blob ticked.
    counts.lblUnlicensedTotal = QStringLiteral("1");
    counts.lblLicensedTotal = QStringLiteral("1");
    counts.lblUnknownTotal = QStringLiteral("1");
    counts.lblVideoTotal = QStringLiteral("1");
    counts.lblVideoChecked = QStringLiteral("1");
    counts.lblAudioTotal = QStringLiteral("1");
    counts.lblAudioChecked = QStringLiteral("1");
    counts.lblImagesTotal = QStringLiteral("2");
    counts.lblImagesChecked = QStringLiteral("2");
    counts.lblExternalTotal = QStringLiteral("2");
    counts.lblExternalChecked = QStringLiteral("1");

    const auto executable = [](const QString& path) {
        return AuditedExecutable {FileNameFromPath(path), path, FileSizeText(path), std::nullopt};
    };
    // The path comes before the name here, but after it in AuditedExecutable.
    const auto unknown = [](const QString& path) {
        return UnknownProgram {path, FileNameFromPath(path), FileSizeText(path)};
    };
    audit.UnlicensedGroups = {{QStringLiteral("Warez Suite & Co"), false, {executable(crack)}}};
    audit.LicensedGroups = {{QStringLiteral("Acme Installer"), true, {executable(setup)}}};
    audit.UnknownPrograms = {unknown(mystery)};
    audit.UnlicensedCount = 1;
    audit.LicensedCount = 1;
    audit.UnknownCount = 1;
    audit.UnlicensedCaption = QStringLiteral("Unlicensed Applications - 1");
    audit.LicensedCaption = QStringLiteral("Licensed Applications - 1");
    audit.UnknownCaption = QStringLiteral("Unknown Programs - 1");
    audit.GroupCountsWritten = true;

    // In order of file name (CRACK, MYSTERY, SETUP), which is not the order of FoundFiles, where
    // setup comes first.
    emptyAudit.UnknownPrograms = {unknown(crack), unknown(mystery), unknown(setup)};
    emptyAudit.UnknownCount = 3;
    emptyAudit.UnknownCaption = QStringLiteral("Unknown Programs - 3");
}

// The body runs before the members are destroyed, so TELVA_HOME no longer names the temporary
// folder when root_ removes it.
ScannedDisc::~ScannedDisc()
{
    if (hadHome_)
        qputenv("TELVA_HOME", savedHome_);
    else
        qunsetenv("TELVA_HOME");
}

QString ScannedDisc::DiscPath(const QString& relative) const
{
    return JoinPath(disc_, QDir::toNativeSeparators(relative.toUpper()));
}

// Asks for the extract folder on every call, so the answer holds only while TELVA_HOME still names
// this fixture's home.
QString ScannedDisc::ExtractPath(const QString& relative) const
{
    return JoinPath(ExtractFolder(), QDir::toNativeSeparators(relative.toUpper()));
}

// Null and empty differ: an empty value writes the key with nothing after the equals sign, while
// null leaves no settings file at all.
void ScannedDisc::SetReportContent(const QString& value) const
{
    const QString file = SettingsFile();
    if (value.isNull()) {
        QFile::remove(file);
        return;
    }
    QFile ini(file);
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ini.write("[Reports]\r\nDefaultReportContent=" + value.toUtf8() + "\r\n");
}

// Creates the parent folders first, as QFile does not. A size of 0 still leaves an empty file,
// because opening for writing creates it.
QString ScannedDisc::AddFile(const QString& realPath, qint64 size)
{
    QDir().mkpath(QFileInfo(realPath).absolutePath());
    QFile file(realPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray(size, 'x'));
    return realPath;
}

void ScannedDisc::List(SessionList& list, const QString& realPath)
{
    list.Append(realPath);
}

// For the photo of 5000 bytes the entry ends in "PHOTO.JPG (5 KB)" and its kind is "Image".
void ScannedDisc::Check(const QString& listedPath, const QString& kind)
{
    // As a review screen ticks a row: the listed path and its grid size text.
    session.CheckedFilesLog.Append(
        {listedPath + QStringLiteral(" (") + ListedFileSizeText(session, listedPath) + QStringLiteral(")"), kind});
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace telva::test
