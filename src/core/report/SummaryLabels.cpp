/*
 * Turns the lists of a scan session into the count texts of the summary and ties each label to the
 * text it shows. Both CountsFoundByScan overloads end in FoundCounts, which sorts the found files
 * by kind and takes the number of external files as given. One overload gets that number by
 * looking at each external file itself, the other from an earlier MeasureExternalFiles, whose size
 * texts a report can then list without a second look. SummaryLabels and SummaryLabelText work on
 * finished counts and never touch the session.
 */
#include "report/SummaryLabels.h"

#include "shell/FileHelpers.h"

namespace telva {
namespace {

// The entries of FoundFiles of each kind, in one look at each, from the bytes of its name.
SummaryCounts FoundCounts(const ScanSession& session, qsizetype externalPresent)
{
    qsizetype video = 0;
    qsizetype audio = 0;
    qsizetype images = 0;
    qsizetype text = 0;
    const SessionList& found = session.FoundFiles;
    for (qsizetype i = 0; i < found.EntryCount(); ++i) {
        // An entry with neither folder nor name still takes up an index, so it is passed over here
        // before its kind is asked for.
        if (found.FolderBytesAt(i).isEmpty() && found.NameBytesAt(i).isEmpty())
            continue;
        switch (NameKindAt(found, i)) {
        case NameKind::Video:
            ++video;
            break;
        case NameKind::Audio:
            ++audio;
            break;
        case NameKind::Image:
            ++images;
            break;
        case NameKind::Text:
            ++text;
            break;
        // These kinds have no count here, so the four totals can add up to less than the number of
        // entries.
        case NameKind::Program:
        case NameKind::Archive:
        case NameKind::Other:
            break;
        }
    }
    // Fields not assigned below keep the "0" they are initialised with.
    SummaryCounts counts;
    counts.lblVideoTotal = QString::number(video);
    counts.lblAudioTotal = QString::number(audio);
    counts.lblImagesTotal = QString::number(images);
    counts.lblTextTotal = QString::number(text);
    counts.lblExternalTotal = QString::number(externalPresent);
    return counts;
}

} // namespace

const std::array<SummaryLabel, 16>& SummaryLabels()
{
    // Built on the first call and shared by all later ones, so the returned reference stays valid
    // until the program ends.
    static const std::array<SummaryLabel, 16> labels = {{
        {QLatin1String("lblUnlicensedTotal"), &SummaryCounts::lblUnlicensedTotal},
        {QLatin1String("lblUnlicensedChecked"), nullptr},
        {QLatin1String("lblLicensedTotal"), &SummaryCounts::lblLicensedTotal},
        {QLatin1String("lblLicensedChecked"), nullptr},
        {QLatin1String("lblUnknownTotal"), &SummaryCounts::lblUnknownTotal},
        {QLatin1String("lblUnknownChecked"), nullptr},
        {QLatin1String("lblVideoTotal"), &SummaryCounts::lblVideoTotal},
        {QLatin1String("lblVideoChecked"), &SummaryCounts::lblVideoChecked},
        {QLatin1String("lblAudioTotal"), &SummaryCounts::lblAudioTotal},
        {QLatin1String("lblAudioChecked"), &SummaryCounts::lblAudioChecked},
        {QLatin1String("lblImagesTotal"), &SummaryCounts::lblImagesTotal},
        {QLatin1String("lblImagesChecked"), &SummaryCounts::lblImagesChecked},
        {QLatin1String("lblTextTotal"), &SummaryCounts::lblTextTotal},
        {QLatin1String("lblTextChecked"), &SummaryCounts::lblTextChecked},
        {QLatin1String("lblExternalTotal"), &SummaryCounts::lblExternalTotal},
        {QLatin1String("lblExternalChecked"), &SummaryCounts::lblExternalChecked},
    }};
    return labels;
}

QString SummaryLabelText(const SummaryCounts& counts, const SummaryLabel& label)
{
    // The null test must come first, as a null member pointer cannot be applied to counts.
    return label.Count != nullptr ? counts.*label.Count : NotCheckedText;
}

ExternalFileSizes MeasureExternalFiles(const ScanSession& session)
{
    ExternalFileSizes sizes;
    const SessionList& external = session.ExternalFiles;
    sizes.Texts.reserve(external.EntryCount());
    // What the walk read of each entry is kept with it; an image's files are measured in the image.
    const bool byEntry = !session.Image;
    for (qsizetype i = 0; i < external.EntryCount(); ++i) {
        if (external.FolderBytesAt(i).isEmpty() && external.NameBytesAt(i).isEmpty()) {
            // The empty text keeps Texts in step with the entry indexes: for a present file, an
            // empty entry and a missing file, Texts holds three items while Present is 1.
            sizes.Texts.append(QString());
            continue;
        }
        const QString path = byEntry ? QString() : external.At(i);
        QString text = byEntry ? ListedFileSizeText(session, external, i) : ListedFileSizeText(session, path);
        // A size means the file is there; only a file without one (gone, a dangling link, a
        // link to a folder) is looked at again.
        if (text != QLatin1String("Error")
            || (byEntry ? ListedFileExists(session, external, i) : ListedFileExists(session, path)))
            ++sizes.Present;
        // A missing file's text is kept too; the move comes last because the test above still
        // reads text.
        sizes.Texts.append(std::move(text));
    }
    return sizes;
}

SummaryCounts CountsFoundByScan(const ScanSession& session)
{
    // The external screen lists only the files still there.
    qsizetype external = 0;
    for (const QString& path : session.ExternalFiles) {
        if (ListedFileExists(session, path))
            ++external;
    }
    return FoundCounts(session, external);
}

SummaryCounts CountsFoundByScan(const ScanSession& session, const ExternalFileSizes& external)
{
    // The sizes must have been measured from this same session, or the external total would not
    // match its list.
    return FoundCounts(session, external.Present);
}

} // namespace telva
