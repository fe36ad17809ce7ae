#include "shell/CAutoComplete.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace telva {
namespace {

// Keys that belong to the open drop-down list itself; everything else typed while the
// list is open goes on to the text box.
bool IsListKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F4:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

} // namespace

CAutoComplete::CAutoComplete(QObject* parent) : QObject(parent) {}

void CAutoComplete::SetLinkedComboBox(QComboBox* comboBox)
{
    if (linked_ != nullptr) {
        linked_->removeEventFilter(this);
        linked_->view()->removeEventFilter(this);
    }
    linked_ = comboBox;
    if (linked_ == nullptr || linked_->lineEdit() == nullptr)
        return;
    // The combo box has the keyboard focus and hands keys to its text box itself, past
    // any filter on the text box; the keys are watched where they arrive.
    linked_->installEventFilter(this);
    linked_->view()->installEventFilter(this);
}

bool CAutoComplete::CompletesOn(const QKeyEvent& release)
{
    if (release.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Judged by the key, not the event's text: some platforms send releases without text.
    // Keys that type a character have codes below the special keys' range.
    const int key = release.key();
    return key > Qt::Key_Space && key < Qt::Key_Escape && key != Qt::Key_0;
}

bool CAutoComplete::eventFilter(QObject* watched, QEvent* event)
{
    if (linked_ == nullptr)
        return QObject::eventFilter(watched, event);
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (keyEvent && watched == linked_->view()) {
        // The open list takes the keyboard; typing must still reach the text box.
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsListKey(key->key()))
            return false;
        QKeyEvent forwarded(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                            static_cast<quint16>(key->count()));
        QCoreApplication::sendEvent(linked_, &forwarded);
        return true;
    }
    if (event->type() == QEvent::KeyRelease && watched == linked_) {
        if (CompletesOn(*static_cast<QKeyEvent*>(event)))
            Complete();
    }
    return QObject::eventFilter(watched, event);
}

void CAutoComplete::Complete()
{
    QLineEdit* edit = linked_ != nullptr ? linked_->lineEdit() : nullptr;
    if (edit == nullptr)
        return;
    const QString typed = edit->text();
    int found = -1;
    if (!typed.isEmpty()) {
        for (int row = 0; row < linked_->count(); ++row) {
            if (linked_->itemText(row).startsWith(typed, Qt::CaseInsensitive)) {
                found = row;
                break;
            }
        }
    }
    if (found < 0) {
        const int caret = edit->cursorPosition();
        const int selectionStart = edit->selectionStart();
        const auto selectionLength = static_cast<int>(edit->selectedText().size());
        linked_->hidePopup();
        if (edit->text() != typed)
            edit->setText(typed);
        if (selectionStart >= 0 && selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(caret);
        return;
    }
    if (!linked_->view()->isVisible())
        linked_->showPopup();
    linked_->view()->setCurrentIndex(linked_->model()->index(found, linked_->modelColumn()));
    const QString entry = linked_->itemText(found);
    linked_->setEditText(entry);
    edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(entry.size() - typed.size()));
}

} // namespace telva
