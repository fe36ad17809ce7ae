/*
 * Lets the operator choose the default scan drive, report type and report content in a modal
 * dialog, and carries the three choices to and from the settings. The constructor builds the
 * controls and ends with Load, which ticks them from the stored values. OK runs Save, which writes
 * the settings, passes the new report type to the scan summary and closes the dialog; after a
 * failed write it stays open. Cancel closes it and writes nothing.
 */
#include "shell/frmOptions.h"

#include "report/ReportSettings.h"
#include "shell/AppPaths.h"
#include "shell/DriveList.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Settings.h"
#include "shell/Twips.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace telva {
namespace {

const QString DevicesSection = QStringLiteral("Devices");
const QString ReportsSection = QStringLiteral("Reports");

// The place is relative to the parent. Radio buttons with the same parent exclude one another, so
// passing the group box keeps the report types and the report content as two separate choices.
QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(QLatin1String(name));
    option->setGeometry(place);
    return option;
}

} // namespace

// With the customize hint the title bar carries just what is named here, the title and the close
// button.
frmOptions::frmOptions(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setFixedSize(Px(5670), Px(2760));

    auto* label = new QLabel(QStringLiteral("Default &Scan Device:"), this);
    label->setObjectName(QStringLiteral("lblDefaultScanDevice"));
    label->setGeometry(Px(120), Px(180), Px(2055), Px(300));
    drive_ = new DriveList(this);
    drive_->setObjectName(QStringLiteral("Drive1"));
    drive_->setGeometry(Px(2220), Px(120), Px(3270), Px(315));
    // The buddy makes the label's mnemonic, Alt+S, move the focus to the drive list.
    label->setBuddy(drive_);

    auto* type = new QGroupBox(QStringLiteral("Default Report Type"), this);
    type->setObjectName(QStringLiteral("fraDefaultReportType"));
    type->setGeometry(Px(120), Px(600), Px(2655), Px(1335));
    html_ = MakeOption(type, "optHTML", QStringLiteral("HTML"), {Px(180), Px(360), Px(1380), Px(300)});
    text_ = MakeOption(type, "optText", QStringLiteral("Plain Text"), {Px(180), Px(780), Px(1380), Px(300)});
    // The inventory for the plant's systems, as the summary's Report frame offers it.
    json_ = MakeOption(type, "optJSON", QStringLiteral("JSON"), {Px(1620), Px(360), Px(900), Px(300)});
    csv_ = MakeOption(type, "optCSV", QStringLiteral("CSV"), {Px(1620), Px(780), Px(900), Px(300)});

    auto* content = new QGroupBox(QStringLiteral("Report Content"), this);
    content->setObjectName(QStringLiteral("fraReportContent"));
    content->setGeometry(Px(2880), Px(600), Px(2610), Px(1335));
    allFiles_ = MakeOption(content, "optAllFiles", QStringLiteral("All Files"), {Px(180), Px(360), Px(2300), Px(300)});
    checkedFiles_ = MakeOption(content, "optCheckedFiles", QStringLiteral("Checked Files"),
                               {Px(180), Px(780), Px(2300), Px(300)});

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(Px(2880), Px(2100), Px(1215), Px(375));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setGeometry(Px(4275), Px(2100), Px(1215), Px(375));

    connect(ok, &QPushButton::clicked, this, &frmOptions::Save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Load uses the drive list and the radio buttons, so it has to follow their creation. It can
    // show a message box before the dialog itself is visible.
    Load();
}

void frmOptions::Load()
{
    // HTML is recognised by the first four letters in either case, so "html" ticks it too. The
    // branches after it handle the other three types; an Html result from ReportChoiceOfSetting
    // ticks nothing there.
    const QString type = ReadSetting(ReportsSection, QStringLiteral("DefaultReportType "), QStringLiteral("Nowt"));
    // A value that names no type ticks none; saving then writes HTML.
    if (type.left(4).toUpper() == QLatin1String("HTML"))
        html_->setChecked(true);
    else if (const ReportChoice choice = ReportChoiceOfSetting(type); choice == ReportChoice::PlainText)
        text_->setChecked(true);
    else if (choice == ReportChoice::Json)
        json_->setChecked(true);
    else if (choice == ReportChoice::Csv)
        csv_->setChecked(true);

    const QString content
        = ReadSetting(ReportsSection, QStringLiteral("DefaultReportContent "), QStringLiteral("Nowt"));
    // Three letters decide, in either case. The fallback "Nowt" is cut to "NOW", matches neither
    // and leaves both buttons clear; Save then writes "CHK", because it asks only whether All
    // Files is ticked.
    if (content.left(3).toUpper() == QLatin1String("ALL"))
        allFiles_->setChecked(true);
    else if (content.left(3).toUpper() == QLatin1String("CHK"))
        checkedFiles_->setChecked(true);

    const QString device = ReadSetting(DevicesSection, QStringLiteral("DefaultDevice "), QStringLiteral("Nowt"));
    if (!drive_->SetDrive(DefaultDeviceDrive(device))) {
        // The stored drive is not in the list. The second entry is chosen instead when there is
        // one; with fewer entries the selection stays as it is.
        ShowMessage(QStringLiteral("Default device not currently available."), MessageIcon::Error);
        if (drive_->count() > 1)
            drive_->setCurrentIndex(1);
    }
}

void frmOptions::Save()
{
    ReportChoice choice = ReportChoice::Html;
    if (text_->isChecked())
        choice = ReportChoice::PlainText;
    else if (json_->isChecked())
        choice = ReportChoice::Json;
    else if (csv_->isChecked())
        choice = ReportChoice::Csv;
    // The writes run in this order and stop at the first failure. If the report type cannot be
    // written, the content is not tried, while the device written before it keeps its new value.
    const bool written
        = WriteSetting(DevicesSection, QStringLiteral("DefaultDevice"), DefaultDeviceValue(drive_->Drive()))
        && WriteSetting(ReportsSection, QStringLiteral("DefaultReportType"), SettingOfReportChoice(choice))
        && WriteSetting(ReportsSection, QStringLiteral("DefaultReportContent"),
                        allFiles_->isChecked() ? QStringLiteral("ALL") : QStringLiteral("CHK"));
    if (!written) {
        // A lost write would look like a saved choice; the dialog stays open instead.
        ShowMessage(QStringLiteral("Could not write to ") + ProductName() + QStringLiteral("Configuration file"),
                    MessageIcon::Error);
        // Leaving here also keeps the scan summary from showing a type that was not stored.
        return;
    }
    // The scan summary, when loaded, follows the new report type at once; otherwise it reads
    // the setting when it loads.
    if (Screens().SelectSummaryReportType)
        Screens().SelectSummaryReportType(choice);
    accept();
}

void ShowOptionsDialog(QWidget* caller)
{
    frmOptions dialog(caller);
    if (caller != nullptr) {
        const QRect frame = caller->frameGeometry();
        // Px(300) is 20 pixels. A caller at left 100 with a width of 800 puts the dialog at 100 +
        // 200 - 20 = 280; the top is found the same way from the height.
        dialog.move(frame.left() + frame.width() / 4 - Px(300), frame.top() + frame.height() / 4 - Px(300));
    }
    // The result is not needed: Save has already stored the choices by the time the dialog is
    // accepted.
    dialog.exec();
}

} // namespace telva
