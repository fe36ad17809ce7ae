/*
 * Lists text files and shows the selected one in a read-only pane, or hands it to its default
 * program while the check box is ticked. A selection goes through ShowTextFile() to
 * LoadTextFile(), whose result decides whether the row is ticked. Clicking the check box loads the
 * current file again in the new way but leaves the ticks alone.
 */
#include "review/frmScanResultsText.h"

#include "review/TextDecoding.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace telva {

frmScanResultsText::frmScanResultsText(QWidget* parent) : ReviewScreen(kTextReview, parent)
{
    BuildControls();
    BuildTextGrid();
}

void frmScanResultsText::BuildControls()
{
    QWidget* body = Body();
    const int bottom = ContentBottom();
    ResultsGrid()->setGeometry(Px(GridLeft), Px(GridTop), Px(GridWidth), bottom - Px(GridTop));

    // Laid out from the bottom up: the check box takes the last 300 twips and the text pane ends
    // 60 twips above it.
    const int boxHeight = Px(300);
    chkSendToIE_ = new QCheckBox(QStringLiteral("Open With Default Viewer"), body);
    chkSendToIE_->setObjectName(QStringLiteral("chkSendToIE"));
    chkSendToIE_->setGeometry(Px(ViewerLeft), bottom - boxHeight, Px(ViewerWidth), boxHeight);
    // clicked() does not fire on setChecked(), so setting the box from code would not load the
    // file again.
    connect(chkSendToIE_, &QCheckBox::clicked, this, &frmScanResultsText::SwitchPreview);

    txtSelectedText_ = new QPlainTextEdit(body);
    txtSelectedText_->setObjectName(QStringLiteral("txtSelectedText"));
    txtSelectedText_->setReadOnly(true);
    txtSelectedText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSelectedText_->setGeometry(Px(ViewerLeft), Px(GridTop), Px(ViewerWidth),
                                  bottom - boxHeight - Px(60) - Px(GridTop));

    AddContextItem(QStringLiteral("mnuContextOpenWithDefaultViewer"), QStringLiteral("&Open With Default Viewer"),
                   [this] { OpenWithDefaultViewer(); });
    AddContextSeparator(QStringLiteral("mnuContextDash"));
    AddContextItem(QStringLiteral("mnuContextAddPathToClipboard"), QStringLiteral("Copy &Path to Clipboard"),
                   [this] { CopyPathToClipboard(); });
}

void frmScanResultsText::BuildTextGrid()
{
    FillGrid();
}

void frmScanResultsText::SelectRow(int row)
{
    ShowTextFile(row);
}

void frmScanResultsText::DoubleClickRow(int /*row*/)
{
    OpenWithDefaultViewer();
}

// The path line changes before loading, so it names the chosen file even when that fails and the
// row stays unticked.
void frmScanResultsText::ShowTextFile(int row)
{
    const QString path = RowPath(row);
    if (path.isEmpty())
        return;
    ShowRowPath(row);
    if (!LoadTextFile(path))
        return;
    TickRow(row);
    ResultsGrid()->SetCol(0);
}

// True when the text is shown or the check box sent the file to its default program. An oversized
// file gives false whatever the answer to the question, so it is not ticked.
bool frmScanResultsText::LoadTextFile(const QString& listedPath)
{
    if (chkSendToIE_->isChecked()) {
        OpenWithDefaultProgram(listedPath);
        return true;
    }
    // A message takes the focus away; giving it back to the grid lets the arrow keys go on through
    // the list.
    const auto failed = [this](const QString& text, MessageButtons buttons) {
        const MessageAnswer answer = ShowMessage(text, MessageIcon::Warning, buttons);
        ResultsGrid()->setFocus();
        return answer;
    };
    // A named object, so that it exists until the file has been read and closed.
    const ReachedFile reached(Session(), listedPath);
    QFile file(reached.Path());
    // Only a plain file is opened: opening a named pipe from a disc would wait for a writer
    // that never comes.
    if (reached.Path().isEmpty() || !QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        failed(QStringLiteral("Can not display file as text."), MessageButtons::Ok);
        return false;
    }
    // Asked before anything is read, and read no further than the limit: a sparse file of
    // gigabytes, or one that grows, never lands in memory.
    QByteArray bytes;
    // The one byte beyond the limit tells a file of exactly the limit, which is shown, from one
    // that grew after its size was asked.
    if (file.size() <= PreviewLimit)
        bytes = file.read(PreviewLimit + 1);
    if (file.size() > PreviewLimit || bytes.size() > PreviewLimit) {
        // Closed before the question, so the file is no longer held open here when the default
        // program gets it.
        file.close();
        if (failed(
                QStringLiteral("Text file is too large to display, would you like to open it in the default viewer?"),
                MessageButtons::YesNo)
            == MessageAnswer::Yes)
            OpenWithDefaultProgram(listedPath);
        return false;
    }
    // read() reports a failure only through error() and may return the part it got; without this
    // test a cut-off text would pass for the whole file.
    if (file.error() != QFileDevice::NoError) {
        failed(QStringLiteral("Can not display file as text."), MessageButtons::Ok);
        return false;
    }
    file.close();
    txtSelectedText_->setPlainText(DecodePreviewText(bytes));
    ResultsGrid()->setFocus();
    return true;
}

void frmScanResultsText::SwitchPreview()
{
    // Taken before events are processed below, so the file loaded is the one that was current when
    // the box was clicked.
    const QString path = CurrentPath();
    if (chkSendToIE_->isChecked()) {
        txtSelectedText_->clear();
        txtSelectedText_->setEnabled(false);
        // Lets the emptied, disabled pane be painted before the default program is started.
        QCoreApplication::processEvents();
    } else {
        txtSelectedText_->setEnabled(true);
    }
    if (!path.isEmpty())
        LoadTextFile(path);
}

} // namespace telva
