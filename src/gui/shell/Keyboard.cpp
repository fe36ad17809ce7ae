#include "shell/Keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace telva {
namespace {

class KeyboardConventions final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Command buttons only: Enter on a check box or option button keeps its usual meaning.
        if (button == nullptr
            || (qobject_cast<QPushButton*>(button) == nullptr && qobject_cast<QToolButton*>(button) == nullptr))
            return false;
        if (!button->hasFocus() || !button->isEnabled())
            return false;
        // Taken here, so that a dialog's default button is not pressed as well.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

} // namespace

void InstallKeyboardConventions()
{
    // The filter is the application's child, so a later application gets one of its own.
    static QPointer<KeyboardConventions> installed;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || installed != nullptr)
        return;
    installed = new KeyboardConventions(application);
    application->installEventFilter(installed);
}

} // namespace telva
