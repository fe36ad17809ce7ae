/*
 * Lists image files in a grid and shows the selected one in a preview beside it, with buttons and
 * keys for zooming and a separate full-screen window. Selecting a row reads the file, hands it to
 * the preview and then ticks the row; a file that can not be read clears the preview and gets no
 * tick. Zooming works on the picture already in the preview, while the full-screen window reads
 * the file afresh. Showing and zooming both end with the focus on the grid, because the zoom keys
 * are heard there.
 */
#include "review/frmScanResultsImages.h"

#include "review/PictureFile.h"
#include "shell/Artwork.h"
#include "shell/ScanSession.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace telva {
namespace {

constexpr int kPreviewWidth = 4695;
constexpr int kButtonSize = 360;

// The label belongs to `parent`, which deletes it. The callers here drop the returned pointer, so
// the object name is what is left to find the label by.
QLabel* HiddenPictureBox(QWidget* parent, const QString& objectName, const QPixmap& picture)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setPixmap(picture);
    label->hide();
    return label;
}

} // namespace

frmScanResultsImages::frmScanResultsImages(QWidget* parent) : ReviewScreen(kImageReview, parent)
{
    BuildControls();
    BuildImageGrid();
}

void frmScanResultsImages::BuildControls()
{
    QWidget* body = Body();
    // Without tracking, the body would get mouse moves only while a button is held down, and
    // eventFilter() could not reset the button faces.
    body->setMouseTracking(true);
    body->installEventFilter(this);

    // The grid is a little taller than on the other screens and ends with the button row.
    const int bottom = ContentBottom();
    ResultsGrid()->setGeometry(Px(GridLeft), Px(GridTop), Px(GridWidth), bottom - Px(GridTop));

    // The preview is laid out from the button row upwards and ends 60 twips above it.
    const int buttonTop = bottom - Px(kButtonSize);
    picSelectedImage_ = new ScrollingPicture(body);
    picSelectedImage_->setObjectName(QStringLiteral("picSelectedImage"));
    picSelectedImage_->setFrameShape(QFrame::Box);
    picSelectedImage_->setGeometry(Px(ViewerLeft), Px(GridTop), Px(kPreviewWidth), buttonTop - Px(60) - Px(GridTop));

    // The artwork name is a stem: "zoomin" loads zoomin-normal.png and zoomin-hover.png. The
    // pictures are only stored here; the buttons get their first icon from ShowNormalFaces().
    const auto makeButton = [&](FaceButton& face, const char* name, const char* tip, const char* artwork, int index) {
        face.Normal = Artwork(QLatin1String(artwork) + QStringLiteral("-normal.png"));
        face.Hover = Artwork(QLatin1String(artwork) + QStringLiteral("-hover.png"));
        face.Button = new QPushButton(body);
        face.Button->setObjectName(QLatin1String(name));
        face.Button->setToolTip(QLatin1String(tip));
        face.Button->setFlat(true);
        face.Button->setIconSize(face.Normal.size());
        // A step is the button's 360 twips plus a gap of 60, so the button with index 2 starts
        // about 840 twips right of the first.
        face.Button->setGeometry(Px(ViewerLeft) + index * (Px(kButtonSize) + Px(60)), buttonTop, Px(kButtonSize),
                                 Px(kButtonSize));
        // The hover faces depend on this: Enter and Leave of the button reach eventFilter()
        // through it.
        face.Button->installEventFilter(this);
    };
    makeButton(cmdMagnifyMinus_, "cmdMagnifyMinus", "Zoom Out", "zoomout", 0);
    makeButton(cmdMagnifyPlus_, "cmdMagnifyPlus", "Zoom In", "zoomin", 1);
    makeButton(cmdFullScreen_, "cmdFullScreen", "Full Screen", "fullscreen", 2);
    connect(cmdMagnifyMinus_.Button, &QPushButton::clicked, this, &frmScanResultsImages::ZoomOut);
    connect(cmdMagnifyPlus_.Button, &QPushButton::clicked, this, &frmScanResultsImages::ZoomIn);
    connect(cmdFullScreen_.Button, &QPushButton::clicked, this, &frmScanResultsImages::ShowFullScreenImage);

    // These come after the makeButton calls, which load the pictures they take.
    HiddenPictureBox(body, QStringLiteral("picZoomOutNormal"), cmdMagnifyMinus_.Normal);
    HiddenPictureBox(body, QStringLiteral("picZoomOutHover"), cmdMagnifyMinus_.Hover);
    HiddenPictureBox(body, QStringLiteral("picZoomInNormal"), cmdMagnifyPlus_.Normal);
    HiddenPictureBox(body, QStringLiteral("picZoomInHover"), cmdMagnifyPlus_.Hover);
    HiddenPictureBox(body, QStringLiteral("picFullScreenIn"), cmdFullScreen_.Normal);
    HiddenPictureBox(body, QStringLiteral("picFullScreenOut"), cmdFullScreen_.Hover);
    HiddenPictureBox(body, QStringLiteral("picZipIcon"), ZipPicture());
    HiddenPictureBox(body, QStringLiteral("picHiddenIcon"), ReviewScreen::HiddenPicture());
    HiddenPictureBox(body, QStringLiteral("picTick"), TickPicture());

    AddContextItem(QStringLiteral("mnuContextMenuDefaultViewer"), QStringLiteral("&Open With Default Viewer"),
                   [this] { OpenWithDefaultViewer(); });
    AddContextSeparator(QStringLiteral("mnuDash"));
    AddContextItem(QStringLiteral("mnuContextMenuCopyImageToClipboard"), QStringLiteral("Copy &Image To Clipboard"),
                   [this] { CopyImageToClipboard(); });
    AddContextItem(QStringLiteral("mnuContextMenuCopyPathToClipboard"), QStringLiteral("Copy &Path To Clipboard"),
                   [this] { CopyPathToClipboard(); });

    connect(ResultsGrid(), &Grid::KeyUp, this, [this](int key, Qt::KeyboardModifiers modifiers) {
        // The plus (equals) and minus keys of the main keyboard, not the keypad's.
        if (modifiers.testFlag(Qt::KeypadModifier))
            return;
        // On many keyboards the plus sign is Shift and the equals key, so accepting both lets the
        // key zoom in without Shift.
        if (key == Qt::Key_Equal || key == Qt::Key_Plus)
            ZoomIn();
        else if (key == Qt::Key_Minus)
            ZoomOut();
    });
}

// The faces are set on every fill, which also puts back a hover face left over from before.
void frmScanResultsImages::BuildImageGrid()
{
    FillGrid();
    ShowNormalFaces();
}

void frmScanResultsImages::ShowNormalFaces()
{
    for (FaceButton* face : {&cmdMagnifyMinus_, &cmdMagnifyPlus_, &cmdFullScreen_})
        face->Button->setIcon(face->Normal);
}

void frmScanResultsImages::SelectRow(int row)
{
    ShowSelectedImage(row);
}

void frmScanResultsImages::DoubleClickRow(int /*row*/)
{
    ShowFullScreenImage();
}

// The path line is written before the file is read, so it names the chosen file even when the
// picture can not be shown.
void frmScanResultsImages::ShowSelectedImage(int row)
{
    const QString path = RowPath(row);
    if (path.isEmpty())
        return;
    Grid* grid = ResultsGrid();
    ShowRowPath(row);
    // From here on, each way out has to enable the grid and restore the cursor. Override cursors
    // are stacked, so one missed restore would leave the wait cursor on the whole program.
    grid->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The ReachedFile temporary lives until the end of this statement, so the file is read while
    // that object still exists. Splitting the line would need a named object.
    const QImage image = ReadPictureFile(ReachedFile(Session(), path).Path());
    if (image.isNull()) {
        // The former picture goes, or it would stand beside the path of another file. Grid and
        // cursor are put right before the message, so that it does not appear under the wait
        // cursor.
        picSelectedImage_->Clear();
        grid->setEnabled(true);
        QGuiApplication::restoreOverrideCursor();
        ShowMessage(QStringLiteral("Can not display image - it may be corrupt."), MessageIcon::Warning);
        // Disabling the grid moved the focus away; the arrow keys go on moving through the list.
        grid->setFocus();
        return;
    }
    picSelectedImage_->SetPicture(QPixmap::fromImage(image));
    grid->setEnabled(true);
    grid->setFocus();
    QGuiApplication::restoreOverrideCursor();
    TickRow(row);
    grid->SetCol(0);
    grid->setFocus();
    QCoreApplication::processEvents();
}

// The focus goes back to the grid even with nothing to zoom, since a click on the button may have
// taken it.
void frmScanResultsImages::ZoomIn()
{
    if (picSelectedImage_->HasPicture())
        picSelectedImage_->ZoomIn();
    ResultsGrid()->setFocus();
}

void frmScanResultsImages::ZoomOut()
{
    if (picSelectedImage_->HasPicture())
        picSelectedImage_->ZoomOut();
    ResultsGrid()->setFocus();
}

void frmScanResultsImages::ShowFullScreenImage()
{
    const QString path = CurrentPath();
    if (path.isEmpty())
        return;
    // The guarded pointer turns null once a closed viewer is deleted, so this test is enough. The
    // earlier viewer closes even if the new picture then fails to load.
    if (viewer_ != nullptr)
        viewer_->close();
    auto* viewer = new frmFullScreenViewer(this);
    if (!viewer->LoadPicture(ReachedFile(Session(), path).Path())) {
        // Not shown yet and not stored in viewer_, so it can be deleted on the spot.
        delete viewer;
        ShowMessage(QStringLiteral("Can not display image, it may be corrupt."), MessageIcon::Warning);
        return;
    }
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    // Placing comes before show(), because activating the window starts the fit, which needs the
    // screen size. The fixed rectangle serves only when Qt reports no screen at all.
    viewer->PlaceOnScreen(screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768));
    viewer_ = viewer;
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void frmScanResultsImages::CopyImageToClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Cleared first, so with no picture in the preview the clipboard ends up empty instead of
    // keeping its former content.
    clipboard->clear();
    if (picSelectedImage_->HasPicture())
        clipboard->setPixmap(picSelectedImage_->Picture());
}

// Only watches: each event goes on to the base class, whose result is returned, so no event is
// swallowed here.
bool frmScanResultsImages::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Body() && event->type() == QEvent::MouseMove) {
        ShowNormalFaces();
    } else {
        for (FaceButton* face : {&cmdMagnifyMinus_, &cmdMagnifyPlus_, &cmdFullScreen_}) {
            if (watched != face->Button)
                continue;
            // The full-screen button also drops its hover face on losing the focus, as the viewer
            // it opens can cover it while the pointer has not moved.
            if (event->type() == QEvent::Enter)
                face->Button->setIcon(face->Hover);
            else if (event->type() == QEvent::Leave || (event->type() == QEvent::FocusOut && face == &cmdFullScreen_))
                face->Button->setIcon(face->Normal);
        }
    }
    return ReviewScreen::eventFilter(watched, event);
}

} // namespace telva
