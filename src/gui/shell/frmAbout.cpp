#include "shell/frmAbout.h"

#include "shell/AppPaths.h"
#include "shell/Artwork.h"
#include "shell/SmallWindows.h"
#include "shell/Twips.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace telva {
namespace {

constexpr int kVersionTop = 300;
constexpr int kCopyrightTop = 840;
constexpr int kLabelWidth = 2100;
constexpr int kNoticeTop = 3480;
constexpr int kNoticeWidth = 8100;
constexpr int kNoticeHeight = 480;
constexpr int kCreditsTop = 4000;
// The label keeps its width of 8100, so from -300 it reaches to 7800 and its middle, 3750, is the
// middle of the 7500 wide window.
constexpr int kCreditsLeft = -300;
constexpr int kSteps = 12;
// Twelve steps of 225 make 2700, the way from VersionStartLeft 8000 to VersionEndLeft 5300. Change
// the step, the count or the ends together.
constexpr int kVersionStep = 225;
// Twelve steps of 678 make 8136, the way from -8000 to 136.
constexpr int kNoticeStep = 678;

const QString kCopyrightLine = QStringLiteral("\u00A9 The TELVA team");
const QString kNotice = QStringLiteral(
    "TELVA \u00A9 The TELVA team. Built with Qt \u00A9 The Qt Company Ltd. (LGPL v3);\n"
    "audio and video are played through Qt Multimedia on GStreamer (LGPL v2.1).");
const QString kCredits = QStringLiteral("Made by the TELVA team for the operators of the replication floor.");

// Step i of the slide waits i * 1.5 ms, halves to the even neighbour: 2, 3, 4, 6, 8, 9, ...
int StepPause(int step)
{
    const int doubled = step * 3; // twice the pause
    int pause = doubled / 2;
    // An odd double means a half was cut off: step 5 gives 15 / 2 = 7, which goes up to 8, while
    // step 3 gives 4 and stays.
    if (doubled % 2 != 0 && pause % 2 != 0)
        ++pause;
    return pause;
}

QLabel* MakeLabel(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

} // namespace

QString AppVersionText(int major, int minor, int revision)
{
    return QStringLiteral("TELVA v") + QString::number(major) + QStringLiteral(".") + QString::number(minor) +
           QString::number(revision);
}

frmAbout::frmAbout(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("TELVA - About"));
    setFixedSize(PxSize(7500, 4485));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    picTelva_ = new QLabel(this);
    picTelva_->setObjectName(QStringLiteral("picTelva"));
    picTelva_->setGeometry(rect());
    picTelva_->setPixmap(Artwork(QStringLiteral("about.png")));
    // The picture fills the window, so a double-click on it reaches this label first; eventFilter
    // picks it up there.
    picTelva_->installEventFilter(this);

    const ProgramVersion version = Version();
    lblAppVersion_ = MakeLabel(this, QStringLiteral("lblAppVersion"),
                               AppVersionText(version.Major, version.Minor, version.Revision),
                               PxRect(VersionEndLeft, kVersionTop, kLabelWidth, 480));
    lblAppVersion_->setStyleSheet(QStringLiteral("color: white;"));
    QFont large = lblAppVersion_->font();
    large.setPixelSize(18);
    large.setBold(true);
    lblAppVersion_->setFont(large);

    lblCopyright_ = MakeLabel(this, QStringLiteral("lblCopyright"), kCopyrightLine,
                              PxRect(VersionEndLeft, kCopyrightTop, kLabelWidth, 300));
    lblCopyright_->setStyleSheet(QStringLiteral("color: white;"));
    QFont copyright = lblCopyright_->font();
    copyright.setPixelSize(11);
    lblCopyright_->setFont(copyright);

    lblCopyrightNotice_ = MakeLabel(this, QStringLiteral("lblCopyrightNotice"), kNotice,
                                    PxRect(NoticeEndLeft, kNoticeTop, kNoticeWidth, kNoticeHeight));
    lblCopyrightNotice_->setStyleSheet(QStringLiteral("color: #c9d6e3;"));
    QFont small = lblCopyrightNotice_->font();
    small.setPixelSize(10);
    lblCopyrightNotice_->setFont(small);

    cmdOK_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setGeometry(PxRect(6240, 3900, 1095, 375));
    cmdOK_->setDefault(true);
    // The notice label spans 136 to 8236 across and ends at 3960, so it overlaps the top of the
    // button, which must lie above it.
    cmdOK_->raise();
    connect(cmdOK_, &QPushButton::clicked, this, &QWidget::close);
}

void frmAbout::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, &frmAbout::PlayEntrance, Qt::QueuedConnection);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picTelva_ && event->type() == QEvent::MouseButtonDblClick) {
        ShowCredits();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmAbout::PlaceNotice()
{
    lblCopyrightNotice_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblCopyrightNotice_->setText(kNotice);
    lblCopyrightNotice_->setGeometry(PxRect(NoticeStartLeft, kNoticeTop, kNoticeWidth, kNoticeHeight));
}

void frmAbout::PlayEntrance()
{
    // Without this test an activation arriving during a Pause would start a second slide inside
    // the first.
    if (animating_)
        return;
    animating_ = true;
    const QPointer<frmAbout> self(this);

    int versionLeft = VersionStartLeft;
    int noticeLeft = NoticeStartLeft;
    lblAppVersion_->move(Px(versionLeft), lblAppVersion_->y());
    lblCopyright_->move(Px(versionLeft), lblCopyright_->y());
    PlaceNotice();
    Pause(150);
    // The condition tests the window again after each Pause, before its labels are touched.
    for (int step = 1; step <= kSteps && self != nullptr; ++step) {
        versionLeft -= kVersionStep;
        lblAppVersion_->move(Px(versionLeft), lblAppVersion_->y());
        lblCopyright_->move(Px(versionLeft), lblCopyright_->y());
        Pause(StepPause(step));
    }
    if (self == nullptr)
        return;
    Pause(50);
    for (int step = 1; step <= kSteps && self != nullptr; ++step) {
        // The position is kept in twips and converted at each step, so rounding does not add up: a
        // step is 45.2 pixels, and twelve moves of 45 would end 2 pixels short.
        noticeLeft += kNoticeStep;
        lblCopyrightNotice_->move(Px(noticeLeft), lblCopyrightNotice_->y());
        Pause(StepPause(step));
    }
    if (self != nullptr)
        animating_ = false;
}

void frmAbout::ShowCredits()
{
    lblCopyrightNotice_->setAlignment(Qt::AlignCenter);
    lblCopyrightNotice_->setText(kCredits);
    lblCopyrightNotice_->move(Px(kCreditsLeft), Px(kCreditsTop));
}

} // namespace telva
