#pragma once
// One dialog drawn with Qt widgets: a widget per control of the template,
// placed in pixels from its dialog units, kept in line with the model through
// DialogObserver, and reporting what the user does through UserInput.
#include <QDialog>

#include <optional>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/qt/QtBackend.h"

class QTreeWidgetItem;

namespace plat::ui::qt {

class DialogWindow : public QDialog, public DialogObserver {
public:
    DialogWindow(Dialog& dialog, QWidget* owner);
    ~DialogWindow() override;

    Dialog& dialog() const { return m_dialog; }
    const DialogUnits& units() const { return m_units; }
    // The widget of a control (the first control of that id), null when none.
    QWidget* widget(int controlId) const;
    // One widget per control, in template order.
    const std::vector<QWidget*>& widgets() const { return m_widgets; }
    // The state of the index-th control of the template.
    const Control& controlAt(std::size_t index) const;

    // Brings every widget in line with the model.
    void syncAll();
    // Stops observing (the model's window is gone).
    void detach();

    void dialogChanged(Dialog& dialog, int controlId, Change what) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* makeWidget(const Control& c, std::size_t index);
    void sync(std::size_t index);
    void syncWindow();
    void place(std::size_t index);
    // Runs a user action on the model; a refused action (UiError) changes
    // nothing. The widgets are synced afterwards either way.
    template <typename Action>
    void user(Action&& action);
    void treeRebuild(const Control& c, std::size_t index);
    void beginLabelEdit(int controlId, int row);
    int controlIdOf(const QWidget* w) const;

    Dialog& m_dialog;
    DialogUnits m_units;
    std::vector<QWidget*> m_widgets;
    std::vector<std::optional<Control>> m_copies;  // later controls of a repeated id
    std::vector<std::map<TreeItem, QTreeWidgetItem*>> m_treeItems;
    int m_syncing = 0;
    int m_acting = 0;
    bool m_attached = true;
};

}  // namespace plat::ui::qt
