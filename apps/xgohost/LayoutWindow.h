#pragma once
// The page layouts of the current map, as the desktop host shows them: the
// list of layouts, a preview of the chosen one as it prints now, its blocks
// with their basic properties (the text of text blocks, the scale of map
// blocks) edited in place and saved into the map, and the import and
// deletion of layouts. Everything goes through the host calls of xgo.h and
// xgo_host.h.
#include <QDialog>
#include <QString>

#include <xgo.h>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace xgohost {

class LayoutWindow : public QDialog {
public:
    LayoutWindow(XGOMAP map, QWidget* parent);
    ~LayoutWindow() override;

    // Widgets, for the tests.
    QListWidget* list() const { return m_list; }
    QTableWidget* blocks() const { return m_blocks; }
    QLabel* preview() const { return m_preview; }
    QPushButton* saveButton() const { return m_save; }

    // Reads the map's layouts again and selects `name` when it is there.
    void reload(const QString& name = {});
    // Imports a layout description file into the map; false with a message
    // box when it is refused.
    bool importFile(const QString& path);
    // Stores the edited blocks into the map under the layout's name.
    bool saveEdits();
    // Edited block texts or scales not stored yet.
    bool hasUnsavedEdits() const;
    // Asks whether the edits are stored first (Enregistrer / Ne pas
    // enregistrer / Annuler); true to go on (stored, none, or dropped).
    bool confirmDropEdits();
    // The map's layouts changed (stored, imported or deleted) while open.
    bool mapChanged() const { return m_mapChanged; }

    // Closing asks about unsaved edits first.
    void done(int result) override;

private:
    void showLayout(const QString& name);
    void drawPreview();
    void blockEdited(int row, int column);
    void deleteLayout();
    void closeCopy();

    XGOMAP m_map;
    QListWidget* m_list = nullptr;
    QLabel* m_preview = nullptr;
    QTableWidget* m_blocks = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QString m_current;           // name of the layout shown
    XGOLAYOUT m_copy = nullptr;  // its working copy, edited in place
    bool m_filling = false;      // the table is being filled, not edited
    bool m_mapChanged = false;
};

}  // namespace xgohost
