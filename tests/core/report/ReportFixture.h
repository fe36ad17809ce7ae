#pragma once

#include "licence/LicenceAudit.h"
#include "report/ReportWriter.h"
#include "report/SummaryCounts.h"
#include "shell/ScanSession.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable QString values in GoogleTest's failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace telva::test {

// A scanned disc on real files: a temporary application folder (TELVA_HOME while the
// fixture lives) with an extract folder holding one archive's members, and a disc
// folder beside it. Listed paths are upper case and map to the real mixed-case files.
//   disc: Setup.exe (licensed), Tools/Crack.exe (unlicensed), Video/Intro.avi,
//         Music/été.mp3, Pics/Logo.jpg, Archives/Pics.zip, Data/Tom & Jerry <1>.bin
//   extract: Archives/Pics.zip/Inner/Photo.jpg, Archives/Pics.zip/Mystery.exe (unknown)
//   no text files; one file of every other kind checked, both images checked.
class ScannedDisc {
public:
    ScannedDisc();
    ~ScannedDisc();
    ScannedDisc(const ScannedDisc&) = delete;
    ScannedDisc& operator=(const ScannedDisc&) = delete;

    [[nodiscard]] bool IsValid() const { return root_.isValid(); }
    [[nodiscard]] QString Home() const { return home_; }
    [[nodiscard]] QString Disc() const { return disc_; }
    // The listed (upper-case) form of a path below the disc or the extract folder.
    [[nodiscard]] QString DiscPath(const QString& relative) const;
    [[nodiscard]] QString ExtractPath(const QString& relative) const;

    // Writes telva.ini with DefaultReportContent, or removes it when value is null.
    void SetReportContent(const QString& value) const;

    ScanSession session;
    SummaryCounts counts;
    LicenceAuditResult audit;      // a catalogue that knows Setup.exe and Crack.exe
    LicenceAuditResult emptyAudit; // what an empty catalogue gives: every executable unknown

private:
    QString AddFile(const QString& realPath, qint64 size);
    void List(SessionList& list, const QString& realPath);
    void Check(const QString& listedPath, const QString& kind);

    QTemporaryDir root_;
    QString home_;
    QString disc_;
    QByteArray savedHome_;
    bool hadHome_ = false;
};

// Reads a whole file; an empty array when it cannot be read.
QByteArray ReadAll(const QString& path);

} // namespace telva::test
