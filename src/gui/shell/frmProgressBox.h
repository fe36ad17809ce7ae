#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace telva {

// The borderless box long operations show through ShowProgress; it centres itself on the
// screen each time it is shown.
class frmProgressBox final : public QWidget {
    Q_OBJECT
public:
    explicit frmProgressBox(QWidget* parent = nullptr);

    void SetProgress(int value, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QProgressBar> ProgressBar_;
    QPointer<QLabel> lblStatus_;
};

} // namespace telva
