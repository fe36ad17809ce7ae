#pragma once

#include <QObject>
#include <QPointer>

#include <QComboBox>
class QKeyEvent;

namespace telva {

// Completes the text typed into an editable combo box with the first list entry that
// begins with it: the drop-down opens, the entry fills the box and the proposed rest is
// selected, so typing on replaces it. Without a match the drop-down closes and the typed
// text stays, caret and selection included.
class CAutoComplete final : public QObject {
    Q_OBJECT
public:
    explicit CAutoComplete(QObject* parent = nullptr);

    void SetLinkedComboBox(QComboBox* comboBox);
    [[nodiscard]] QComboBox* LinkedComboBox() const { return linked_; }

    // The keys whose release completes: those that type a character, except Space and the
    // digit 0 (everything above the virtual key of 0 on the platform the rule comes from;
    // Backspace, Delete, arrows and Enter stay out).
    [[nodiscard]] static bool CompletesOn(const QKeyEvent& release);

    // Completes the linked box's current text.
    void Complete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QComboBox> linked_;
};

} // namespace telva
