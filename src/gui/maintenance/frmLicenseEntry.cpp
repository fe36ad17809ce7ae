/*
 * Lets the operator choose the application that one licence of the current client covers, while
 * its dates and permanent flag travel through hidden controls. PopulateFileList has to fill the
 * drop-down before ShowLicence, which can only select a name already in the list. PrepareToAdd or
 * PrepareToEdit sets the mode, and Save reads that mode and every value back from the controls to
 * add or update the record. Back refreshes the list screen and shows it again, whereas a close
 * that is not a switch between screens ends the process.
 */
#include "maintenance/frmLicenseEntry.h"

#include "maintenance/LicenceRecords.h"
#include "maintenance/MaintenanceScreen.h"
#include "maintenance/frmLicenseControl.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace telva {
namespace {

// The hidden date boxes hold ISO dates, so a licence's dates go back exactly as they came.
QString DateText(const QDate& date)
{
    // An invalid date becomes an empty string, which Save reads as "no date entered"; 5 March 2024
    // becomes "2024-03-05".
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}
QDate TextDate(const QString& text)
{
    // The inverse of DateText: empty text fails to parse and gives an invalid QDate, so a missing
    // date stays missing on the way back.
    return QDate::fromString(text, Qt::ISODate);
}

} // namespace

frmLicenseEntry::frmLicenseEntry(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmLicenseEntry"));
    QWidget* area = SetUpMaintenanceScreen(this, QStringLiteral("TELVA - License Entry"));

    // This hidden label is the mode flag itself: Save compares its text with "Add", so the wording
    // here and in the two Prepare methods must stay in step.
    lblEditMode_ = Named(new QLabel(QStringLiteral("Add"), area), "lblEditMode");
    lblEditMode_->hide();
    lblResultComment_ = MakeHeading(area, QString(), 120, 600, 9195);

    auto* frame = Named(new QGroupBox(QStringLiteral("Licence Information"), area), "fraLicenseInformation");
    frame->setGeometry(PxRect(120, 960, 9195, 1080));
    Named(new QLabel(QStringLiteral("Licence Application:"), frame), "lblLicenseFile")
        ->setGeometry(PxRect(180, 450, 1920, 300));
    drpLicenseFile_ = Named(new QComboBox(frame), "drpLicenseFile");
    drpLicenseFile_->setGeometry(PxRect(2160, 405, 6855, 360));

    txtStartDate_ = Named(new QLineEdit(area), "txtStartDate");
    txtStartDate_->hide();
    txtEndDate_ = Named(new QLineEdit(area), "txtEndDate");
    txtEndDate_->hide();
    // Checked from the start, so a new licence passes Save's date check with both date boxes
    // empty; only ShowLicence changes it in this code.
    chkPerminantLicense_ = Named(new QCheckBox(area), "chkPerminantLicense");
    chkPerminantLicense_->setChecked(true);
    chkPerminantLicense_->hide();

    MakeBottomSeparator(area);
    auto* back = Named(new QPushButton(QStringLiteral("< &Back"), area), "cmdBack");
    back->setGeometry(PxRect(BackButtonLeft, BottomButtonTop, BottomButtonWidth, BottomButtonHeight));
    cmdSave_ = Named(new QPushButton(QStringLiteral("&Save"), area), "cmdSave");
    cmdSave_->setGeometry(PxRect(RightButtonLeft, BottomButtonTop, BottomButtonWidth, BottomButtonHeight));

    connect(cmdSave_, &QPushButton::clicked, this, &frmLicenseEntry::Save);
    connect(back, &QPushButton::clicked, this, &frmLicenseEntry::Back);
}

QWidget* frmLicenseEntry::FirstField() const
{
    return drpLicenseFile_;
}

// False has two meanings, a failed query or an empty list, and listFailed_ tells them apart. The
// names are appended without clearing the drop-down, so a second successful call would list them
// twice.
bool frmLicenseEntry::PopulateFileList()
{
    const maintenance::LoadResult<QString> names = maintenance::ListLicensableApplications();
    listFailed_ = names.Failure.has_value();
    if (names.Failure) {
        ShowFailure(maintenance::OperationFailureMessage(*names.Failure));
        return false;
    }
    drpLicenseFile_->addItems(names.Rows);
    // Nothing is chosen until the operator or the licence being edited chooses it.
    drpLicenseFile_->setCurrentIndex(-1);
    return !names.Rows.isEmpty();
}

// Resets neither the drop-down nor the hidden validity controls, so values put there by an earlier
// ShowLicence would go into the new record.
void frmLicenseEntry::PrepareToAdd(const QString& heading)
{
    lblEditMode_->setText(QStringLiteral("Add"));
    lblResultComment_->setText(heading);
    licenceId_.clear();
}

// Sets only the mode, the heading and the id that UpdateLicence will use; the licence's values
// come separately through ShowLicence.
void frmLicenseEntry::PrepareToEdit(const QString& licenceId, const QString& heading)
{
    lblEditMode_->setText(QStringLiteral("Entry"));
    lblResultComment_->setText(heading);
    licenceId_ = licenceId;
}

void frmLicenseEntry::ShowLicence(const maintenance::LicenceRecord& licence)
{
    // An application no longer offered here leaves none chosen; saving then asks for one.
    drpLicenseFile_->setCurrentIndex(drpLicenseFile_->findText(licence.AppName, Qt::MatchExactly));
    txtStartDate_->setText(DateText(licence.ValidFrom));
    txtEndDate_->setText(DateText(licence.ValidTo));
    chkPerminantLicense_->setChecked(licence.Permanent);
}

// Both checks run before anything is written, and each leaves the screen open with its values as
// they were. The outcome is then tested from the most specific problem to success, so a success
// message appears only when none of the problems was reported.
void frmLicenseEntry::Save()
{
    if (drpLicenseFile_->currentIndex() < 0) {
        ShowMessage(QStringLiteral("You must select an application to license"), MessageIcon::Warning);
        return;
    }
    const bool permanent = chkPerminantLicense_->isChecked();
    // Only a licence that is not permanent needs dates, and both of them: a start of "2024-01-01"
    // with an empty end is refused.
    if (!permanent && (txtStartDate_->text().isEmpty() || txtEndDate_->text().isEmpty())) {
        ShowMessage(QStringLiteral("You must enter a start and end date"), MessageIcon::Warning);
        return;
    }
    cmdSave_->setEnabled(false);
    // The client code is read from the session at the moment of saving, not when the screen was
    // opened.
    const maintenance::LicenceFields fields {Session().CurrentClientCode, drpLicenseFile_->currentText(), permanent,
                                             TextDate(txtStartDate_->text()), TextDate(txtEndDate_->text())};
    const bool adding = lblEditMode_->text() == QLatin1String("Add");
    // licenceId_ matters only for the update; PrepareToAdd leaves it empty.
    const maintenance::LicenceSaveOutcome outcome
        = adding ? maintenance::AddLicence(fields) : maintenance::UpdateLicence(licenceId_, fields);
    if (outcome.ApplicationMissing) {
        ShowMessage(QStringLiteral("Error: could not find selected EXE in database, can not save record."),
                    MessageIcon::None);
        return;
    }
    if (outcome.Failure) {
        ShowFailure(maintenance::OperationFailureMessage(*outcome.Failure));
    } else if (outcome.RecordMissing) {
        // Updating no row is no update: say so rather than report it stored.
        ShowMessage(QStringLiteral("Record no longer exists"), MessageIcon::Warning);
    } else if (adding) {
        ShowMessage(QStringLiteral("Record added to TELVA database"), MessageIcon::Information);
        drpLicenseFile_->setFocus(Qt::OtherFocusReason);
    } else {
        ShowMessage(QStringLiteral("Record updated in TELVA database"), MessageIcon::Information);
    }
    cmdSave_->setEnabled(true);
    cmdSave_->setFocus(Qt::OtherFocusReason);
}

void frmLicenseEntry::Back()
{
    // list_ is a QPointer, so it is null if no list was set or the list has since been destroyed;
    // this screen then just closes. Otherwise the list is reloaded before it is shown, so that a
    // licence just saved appears in it.
    if (list_ != nullptr) {
        list_->DisplayLicenseDetails();
        list_->InitializeForm();
        ShowInPlaceOf(this, list_);
    }
    CloseForSwitch(this);
}

void frmLicenseEntry::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // CloseForSwitch in Back is what separates a change of screen from the operator closing the
    // window; a plain close() here would end the program.
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
