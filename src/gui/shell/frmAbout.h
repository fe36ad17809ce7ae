#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace telva {

// "TELVA v" + major + "." + minor + revision, the last two joined: 2, 3, 4 give "TELVA v2.34".
QString AppVersionText(int major, int minor, int revision);

// The About window: the picture, the version and copyright lines sliding in each time the
// window becomes active, and the credits on a double-click of the picture.
class frmAbout final : public QWidget {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Positions of the entrance animation, in twips.
    static constexpr int VersionStartLeft = 8000;
    static constexpr int VersionEndLeft = 5300;
    static constexpr int NoticeStartLeft = -8000;
    static constexpr int NoticeEndLeft = 136;

    // Runs the entrance animation to its end; a request while it runs is passed over.
    void PlayEntrance();
    void ShowCredits();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceNotice();

    QPointer<QLabel> picTelva_;
    QPointer<QLabel> lblAppVersion_;
    QPointer<QLabel> lblCopyright_;
    QPointer<QLabel> lblCopyrightNotice_;
    QPointer<QPushButton> cmdOK_;
    bool animating_ = false;
};

} // namespace telva
