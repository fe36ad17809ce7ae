#pragma once

#include "shell/Wizard.h"

#include <QString>

namespace telva {

// What sets one review screen apart from the others in the frame they share.
struct ReviewKind {
    WizardStep Step;
    const char* ScreenName; // objectName of the window: "frmScanResultsVideo"
    const char* Caption; // "TELVA - Video Player"
    const char* GridName; // "gridVideoResults"
    const char* KindWord; // written to CheckedFilesLog: "Video"
    const char* FoundText; // after the count in lblResultComment: " video files found"
    const char* TotalLabel; // summary label of the Found count: "lblVideoTotal"
    const char* CheckedLabel; // summary label of the Checked count: "lblVideoChecked"
    const char* ContextMenuName; // "mnuContext" (the image screen: "mnuContextMenu")
    int NameWidth; // twips of "File Name"
    int SizeWidth; // twips of "File Size"
    bool (*Lists)(const QString& listedPath); // IsVideoFile ...; null for the external screen
    bool SkipWhenNothingScanned; // audio, video: no rows when FilesScanned is 0
    bool CheckedAfterSwitch; // text, external: Next writes the Checked count after the switch
    bool HeaderCurrentAfterAnySort; // audio, video: the header cell becomes current after name sorts too
    bool DragSelects; // all but external: dragging onto another row selects it
    bool HideGridWhileFilling; // images
};

// The five kinds, as the screens and their tests use them.
extern const ReviewKind kVideoReview;
extern const ReviewKind kAudioReview;
extern const ReviewKind kImageReview;
extern const ReviewKind kTextReview;
extern const ReviewKind kExternalReview;

// The text of the tool tip of a selected row: "Archive file: " and the rest of the path after
// the extract folder for a file expanded from an archive, else the path itself.
QString ArchiveToolTip(const QString& listedPath);
// One entry of CheckedFilesLog: path, " (", size text, ")" with the kind word.
void AddCheckedFile(const QString& description, const QString& kindWord);
// "Processed 499 of 1233 internal files..." and its value, index / last * 100 rounded.
QString FillProgressText(qsizetype index, qsizetype last, const char* what = " internal files...");
int FillProgressValue(qsizetype index, qsizetype last);

} // namespace telva
