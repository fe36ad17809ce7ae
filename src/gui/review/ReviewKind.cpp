/*
 * Describes the five review screens as constant records, so that code working on a ReviewKind can
 * read names, texts, column widths, the file test and behaviour switches from data. The functions
 * below them supply tool tips, entries for the session's log of checked files, and progress text
 * and values.
 */
#include "review/ReviewKind.h"

#include "shell/AppPaths.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"

#include <QDir>

#include <cmath>

namespace telva {

// The initialisers have to keep the order in which ReviewKind declares its fields, or the code
// does not compile.
const ReviewKind kVideoReview {
    .Step = WizardStep::Video,
    .ScreenName = "frmScanResultsVideo",
    .Caption = "TELVA - Video Player",
    .GridName = "gridVideoResults",
    .KindWord = "Video",
    .FoundText = " video files found",
    .TotalLabel = "lblVideoTotal",
    .CheckedLabel = "lblVideoChecked",
    .ContextMenuName = "mnuContext",
    .NameWidth = 3080,
    .SizeWidth = 1100,
    .Lists = &IsVideoFile,
    .SkipWhenNothingScanned = true,
    .CheckedAfterSwitch = false,
    .HeaderCurrentAfterAnySort = true,
    .DragSelects = true,
    .HideGridWhileFilling = false,
};
// The behaviour switches equal those of the video record; only the step, names, texts, widths and
// file test differ.
const ReviewKind kAudioReview {
    .Step = WizardStep::Audio,
    .ScreenName = "frmScanResultsAudio",
    .Caption = "TELVA - Audio Player",
    .GridName = "gridAudioResults",
    .KindWord = "Audio",
    .FoundText = " audio files found",
    .TotalLabel = "lblAudioTotal",
    .CheckedLabel = "lblAudioChecked",
    .ContextMenuName = "mnuContext",
    .NameWidth = 3110,
    .SizeWidth = 1060,
    .Lists = &IsAudioFile,
    .SkipWhenNothingScanned = true,
    .CheckedAfterSwitch = false,
    .HeaderCurrentAfterAnySort = true,
    .DragSelects = true,
    .HideGridWhileFilling = false,
};
// The one record that hides its grid while filling, and the one whose context menu is named
// "mnuContextMenu".
const ReviewKind kImageReview {
    .Step = WizardStep::Images,
    .ScreenName = "frmScanResultsImages",
    .Caption = "TELVA - Image Viewer",
    .GridName = "gridImageResults",
    .KindWord = "Image",
    .FoundText = " image files found",
    .TotalLabel = "lblImagesTotal",
    .CheckedLabel = "lblImagesChecked",
    .ContextMenuName = "mnuContextMenu",
    .NameWidth = 2420,
    .SizeWidth = 800,
    .Lists = &IsImageFile,
    .SkipWhenNothingScanned = false,
    .CheckedAfterSwitch = false,
    .HeaderCurrentAfterAnySort = false,
    .DragSelects = true,
    .HideGridWhileFilling = true,
};
const ReviewKind kTextReview {
    .Step = WizardStep::Text,
    .ScreenName = "frmScanResultsText",
    .Caption = "TELVA - Text Viewer",
    .GridName = "gridTextResults",
    .KindWord = "Text",
    .FoundText = " text files found",
    .TotalLabel = "lblTextTotal",
    .CheckedLabel = "lblTextChecked",
    .ContextMenuName = "mnuContext",
    .NameWidth = 2420,
    .SizeWidth = 800,
    .Lists = &IsTextFile,
    .SkipWhenNothingScanned = false,
    .CheckedAfterSwitch = true,
    .HeaderCurrentAfterAnySort = false,
    .DragSelects = true,
    .HideGridWhileFilling = false,
};
// Lists is null here, so code has to test it before calling. The grid name is the same as in the
// text record and cannot tell the two screens apart, and this is the only record with DragSelects
// off.
const ReviewKind kExternalReview {
    .Step = WizardStep::External,
    .ScreenName = "frmScanResultsOther",
    .Caption = "TELVA - External Files",
    .GridName = "gridTextResults",
    .KindWord = "External",
    .FoundText = " unknown files found",
    .TotalLabel = "lblExternalTotal",
    .CheckedLabel = "lblExternalChecked",
    .ContextMenuName = "mnuContext",
    .NameWidth = 5610,
    .SizeWidth = 1400,
    .Lists = nullptr,
    .SkipWhenNothingScanned = false,
    .CheckedAfterSwitch = true,
    .HeaderCurrentAfterAnySort = false,
    .DragSelects = false,
    .HideGridWhileFilling = false,
};

// Escaping comes last, so it covers whatever path the inner call gives back.
QString ArchiveToolTip(const QString& listedPath)
{
    return EscapeControlCharacters(ChangePathIfCompressed(listedPath));
}

// Nothing here looks for an earlier entry, so a second call with the same file appends again.
void AddCheckedFile(const QString& description, const QString& kindWord)
{
    Session().CheckedFilesLog.Append({description, kindWord});
}

// No space is put before `what`, so it has to bring its own: 3, 12 and " files" give "Processed 3
// of 12 files".
QString FillProgressText(qsizetype index, qsizetype last, const char* what)
{
    return QStringLiteral("Processed ") + QString::number(index) + QStringLiteral(" of ") + QString::number(last)
        + QString::fromLatin1(what);
}

// An empty list counts as finished, which also avoids dividing by zero. Otherwise the share is
// rounded, so 2 of 3 gives 67; an index beyond `last` would give more than 100.
int FillProgressValue(qsizetype index, qsizetype last)
{
    if (last <= 0)
        return 100;
    return static_cast<int>(std::lround(static_cast<double>(index) / static_cast<double>(last) * 100.0));
}

} // namespace telva
