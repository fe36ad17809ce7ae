#include "report/SummaryLabels.h"

#include "shell/FileHelpers.h"

namespace telva {
namespace {

QString CountOf(const SessionList& list, bool (*isOfKind)(const QString&))
{
    qsizetype count = 0;
    for (const QString& path : list) {
        if (!path.isEmpty() && isOfKind(path))
            ++count;
    }
    return QString::number(count);
}

SummaryCounts FoundCounts(const ScanSession& session, qsizetype externalPresent)
{
    SummaryCounts counts;
    counts.lblVideoTotal = CountOf(session.FoundFiles, &IsVideoFile);
    counts.lblAudioTotal = CountOf(session.FoundFiles, &IsAudioFile);
    counts.lblImagesTotal = CountOf(session.FoundFiles, &IsImageFile);
    counts.lblTextTotal = CountOf(session.FoundFiles, &IsTextFile);
    counts.lblExternalTotal = QString::number(externalPresent);
    return counts;
}

} // namespace

const std::array<SummaryLabel, 16>& SummaryLabels()
{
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
    return label.Count != nullptr ? counts.*label.Count : NotCheckedText;
}

ExternalFileSizes MeasureExternalFiles(const ScanSession& session)
{
    ExternalFileSizes sizes;
    const SessionList& external = session.ExternalFiles;
    sizes.Texts.reserve(external.EntryCount());
    for (qsizetype i = 0; i < external.EntryCount(); ++i) {
        const QString& path = external.At(i);
        if (path.isEmpty()) {
            sizes.Texts.append(QString());
            continue;
        }
        QString text = ListedFileSizeText(session, path);
        // A size means the file is there; only a file without one (gone, a dangling link, a
        // link to a folder) is looked at again.
        if (text != QLatin1String("Error") || ListedFileExists(session, path))
            ++sizes.Present;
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
    return FoundCounts(session, external.Present);
}

} // namespace telva
