#include "shell/frmOptions.h"

#include "shell/AppPaths.h"
#include "shell/DriveList.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace telva {
namespace {

// Window measures are in twips; the screen has 15 twips to the pixel.
constexpr int Twips(int twips) { return twips / 15; }

const QString DevicesSection = QStringLiteral("Devices");
const QString ReportsSection = QStringLiteral("Reports");

QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(QLatin1String(name));
    option->setGeometry(place);
    return option;
}

} // namespace

frmOptions::frmOptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setFixedSize(Twips(5670), Twips(2760));

    auto* label = new QLabel(QStringLiteral("Default &Scan Device:"), this);
    label->setObjectName(QStringLiteral("lblDefaultScanDevice"));
    label->setGeometry(Twips(120), Twips(180), Twips(2055), Twips(300));
    drive_ = new DriveList(this);
    drive_->setObjectName(QStringLiteral("Drive1"));
    drive_->setGeometry(Twips(2220), Twips(120), Twips(3270), Twips(315));
    label->setBuddy(drive_);

    auto* type = new QGroupBox(QStringLiteral("Default Report Type"), this);
    type->setObjectName(QStringLiteral("fraDefaultReportType"));
    type->setGeometry(Twips(120), Twips(600), Twips(2655), Twips(1335));
    html_ = MakeOption(type, "optHTML", QStringLiteral("HTML"), {Twips(180), Twips(360), Twips(2300), Twips(300)});
    text_ = MakeOption(type, "optText", QStringLiteral("Plain Text"), {Twips(180), Twips(780), Twips(2300), Twips(300)});

    auto* content = new QGroupBox(QStringLiteral("Report Content"), this);
    content->setObjectName(QStringLiteral("fraReportContent"));
    content->setGeometry(Twips(2880), Twips(600), Twips(2610), Twips(1335));
    allFiles_ =
        MakeOption(content, "optAllFiles", QStringLiteral("All Files"), {Twips(180), Twips(360), Twips(2300), Twips(300)});
    checkedFiles_ = MakeOption(content, "optCheckedFiles", QStringLiteral("Checked Files"),
                               {Twips(180), Twips(780), Twips(2300), Twips(300)});

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(Twips(2880), Twips(2100), Twips(1215), Twips(375));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setGeometry(Twips(4275), Twips(2100), Twips(1215), Twips(375));

    connect(ok, &QPushButton::clicked, this, &frmOptions::Save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    Load();
}

void frmOptions::Load()
{
    const QString type = ReadSetting(ReportsSection, QStringLiteral("DefaultReportType "), QStringLiteral("Nowt"));
    if (type.left(4).toUpper() == QLatin1String("HTML"))
        html_->setChecked(true);
    else if (type.left(4).toUpper() == QLatin1String("TEXT"))
        text_->setChecked(true);

    const QString content =
        ReadSetting(ReportsSection, QStringLiteral("DefaultReportContent "), QStringLiteral("Nowt"));
    if (content.left(3).toUpper() == QLatin1String("ALL"))
        allFiles_->setChecked(true);
    else if (content.left(3).toUpper() == QLatin1String("CHK"))
        checkedFiles_->setChecked(true);

    const QString device = ReadSetting(DevicesSection, QStringLiteral("DefaultDevice "), QStringLiteral("Nowt"));
    if (!drive_->SetDrive(DefaultDeviceDrive(device))) {
        ShowMessage(QStringLiteral("Default device not currently available."), MessageIcon::Error);
        if (drive_->count() > 1)
            drive_->setCurrentIndex(1);
    }
}

void frmOptions::Save()
{
    const bool html = html_->isChecked() || !text_->isChecked();
    const bool written =
        WriteSetting(DevicesSection, QStringLiteral("DefaultDevice"), DefaultDeviceValue(drive_->Drive())) &&
        WriteSetting(ReportsSection, QStringLiteral("DefaultReportType"),
                     html ? QStringLiteral("HTML") : QStringLiteral("TEXT")) &&
        WriteSetting(ReportsSection, QStringLiteral("DefaultReportContent"),
                     allFiles_->isChecked() ? QStringLiteral("ALL") : QStringLiteral("CHK"));
    if (!written) {
        // A lost write would look like a saved choice; the dialog stays open instead.
        ShowMessage(QStringLiteral("Could not write to ") + ProductName() + QStringLiteral("Configuration file"),
                    MessageIcon::Error);
        return;
    }
    // The scan summary, when loaded, follows the new report type at once; otherwise it reads
    // the setting when it loads.
    if (Screens().SelectSummaryReportType)
        Screens().SelectSummaryReportType(html);
    accept();
}

void ShowOptionsDialog(QWidget* caller)
{
    frmOptions dialog(caller);
    if (caller != nullptr) {
        const QRect frame = caller->frameGeometry();
        dialog.move(frame.left() + frame.width() / 4 - Twips(300), frame.top() + frame.height() / 4 - Twips(300));
    }
    dialog.exec();
}

} // namespace telva
