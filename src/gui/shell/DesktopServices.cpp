/*
 * Carries out the program's message boxes, file dialogs, program starts and exit through Qt. The
 * calls are independent and keep nothing between them. The boxes and dialogs take the active
 * window as parent and hold the caller in a nested event loop until the operator answers, so other
 * events can still run meanwhile. A cancelled file or folder dialog gives an empty string.
 */
#include "shell/DesktopServices.h"

#include "shell/AppPaths.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

#include <cstdlib>

namespace telva {

MessageAnswer WidgetMessageService::Show(const Message& message)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(message.title.isEmpty() ? ProductName() : message.title);
    box.setText(message.text);
    switch (message.icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (message.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Esc or the close button counts as No in a YesNo box and as Cancel where there is a Cancel
    // button, because Qt picks that button as the escape button.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    // Also reached when a box with only OK is dismissed by Esc.
    default:
        return MessageAnswer::Ok;
    }
}

bool SystemDesktopService::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool SystemDesktopService::StartProgram(const QString& program, const QStringList& arguments,
                                        const QString& workingFolder)
{
    // The program runs on after this one ends. True means that it started and says nothing about
    // how it finishes.
    return QProcess::startDetached(program, arguments, workingFolder);
}

QString SystemDesktopService::AskOpenFileName(const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter);
}

QString SystemDesktopService::AskFolderName(const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, folder);
}

namespace {

// Open takes what is selected, a folder as well as a disc image; a double click still enters a
// folder, as in any file dialog.
class DriveDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    [[nodiscard]] const QString& Chosen() const { return chosen_; }

protected:
    void accept() override
    {
        const QStringList selected = selectedFiles();
        if (!selected.isEmpty() && QFileInfo::exists(selected.constFirst())) {
            chosen_ = selected.constFirst();
            // Calls done directly, because QFileDialog::accept would enter a selected folder
            // instead of closing. A name that does not exist goes to the base method, and chosen_
            // is left as it was.
            done(QDialog::Accepted);
            return;
        }
        QFileDialog::accept();
    }

private:
    QString chosen_;
};

} // namespace

QString SystemDesktopService::AskDriveName(const QString& title, const QString& folder, const QString& imageFilter)
{
    DriveDialog dialog(QApplication::activeWindow(), title, folder, imageFilter);
    // A native dialog decides for itself what Open does with a folder, so the accept override
    // needs Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Lets disc images be listed and selected; folders pass only through the override.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : QString();
}

// std::exit destroys static objects but not the locals of the calling functions, so no code after
// the call runs and their destructors are skipped.
void SystemDesktopService::EndProcess(int exitCode)
{
    // Ending the process closes every window without further questions.
    std::exit(exitCode);
}

} // namespace telva
