/*
 * Shows one Dialog model as a Qt dialog. makeWidget makes one widget per template control, once,
 * and each widget signal becomes a UserInput action run through user(). user() counts nesting,
 * calls the backend's before and after hooks, and resyncs the whole window afterwards. Model
 * changes come back through dialogChanged, the observer callback, and sync and syncAll copy them
 * onto the widgets. While they write, m_syncing is raised, so signals emitted by those writes are
 * dropped instead of looping back as user actions. The model holds the authoritative state, and
 * any widget change the model refused is undone by copying the model again.
 */
#include "platform/ui/qt/DialogWindow.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

#include "platform/ui/UserInput.h"
#include "platform/ui/qt/Resources.h"

namespace plat::ui::qt {

namespace {

QString qs(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// A label or picture that reports clicks (SS_NOTIFY).
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    // A release counts as a click only when a handler is set, the button is the left one and the
    // pointer is still inside the label, so dragging off cancels it; every other release goes to
    // QLabel.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick();
        else
            QLabel::mouseReleaseEvent(event);
    }
};

// Up-down arrows of a spin control.
class SpinArrows : public QWidget {
public:
    // Ignored size policies let the two arrows share the widget's height whatever their preferred
    // size. Auto-repeat makes a held arrow emit clicked again and again.
    explicit SpinArrows(QWidget* parent) : QWidget(parent) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        for (QToolButton* b : {up, down}) {
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            b->setAutoRepeat(true);
            box->addWidget(b);
        }
    }
    QToolButton* up;
    QToolButton* down;
};

bool isMultiList(const Control& c) {
    return (c.style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// CBS_DROPDOWN and CBS_SIMPLE have an edit field; the drop-down list type has none.
bool isEditableCombo(const Control& c) {
    const unsigned type = c.style() & CBS_TYPEMASK;
    return type == CBS_DROPDOWN || type == CBS_SIMPLE;
}

// ES_RIGHT is tested before ES_CENTER, so a style with both aligns right.
Qt::Alignment editAlignment(unsigned style) {
    if (style & ES_RIGHT) return Qt::AlignRight | Qt::AlignVCenter;
    if (style & ES_CENTER) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The low two style bits choose the alignment, and anything other than SS_CENTER or SS_RIGHT
// aligns left. Text starts at the top because statics wrap.
Qt::Alignment staticAlignment(unsigned style) {
    switch (style & 0x3) {
        case SS_CENTER:
            return Qt::AlignHCenter | Qt::AlignTop;
        case SS_RIGHT:
            return Qt::AlignRight | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}

// Only the date part is converted; the time fields are dropped.
QDate toQDate(const DateTime& d) {
    return QDate(d.year, d.month, d.day);
}

// Item roles of the widgets drawing a custom control's view.
constexpr int kPathRole = Qt::UserRole;
// kPathRole holds an item's path, empty for items that cannot be chosen. kIndexRole holds its
// position in CustomView::items, so the widget's selection can be compared with the view item by
// item.
constexpr int kIndexRole = Qt::UserRole + 1;

// What the items of a custom control are (rebuilt only when it changes).
QString viewSignature(const CustomView& v) {
    // Encodes each item's level, text and path, one line per item. Selection, expansion and the
    // chosen index are left out, so changes to those alone never rebuild the widget.
    QString text;
    for (const CustomItem& item : v.items)
        text += QString::number(item.level) + '|' + qs(item.text) + '|' + qs(item.path) + '\n';
    return text;
}

void fillCustomTree(QTreeWidget* tree, const CustomView& v) {
    const QString signature = viewSignature(v);
    // The signature of the last build is kept on the widget as its items property. An equal
    // signature keeps the existing items together with the expansion the user gave them.
    if (tree->property("items").toString() != signature) {
        tree->clear();
        std::vector<std::pair<int, QTreeWidgetItem*>> parents;
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            const CustomItem& shown = v.items[i];
            // parents is a stack of open ancestors; popping every entry at the same or a deeper
            // level leaves the nearest shallower item as the parent. Levels 1, 2, 3, 2 give: item
            // 0 at the top, item 1 under 0, item 2 under 1, and item 3 under 0 after levels 3 and
            // 2 are popped.
            while (!parents.empty() && parents.back().first >= shown.level)
                parents.pop_back();
            auto* item = parents.empty() ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(parents.back().second);
            item->setText(0, qs(shown.text));
            item->setData(0, kPathRole, qs(shown.path));
            item->setData(0, kIndexRole, int(i));
            // Items without a path are headings that the user cannot select.
            if (shown.path.empty()) item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
            item->setExpanded(shown.expanded);
            parents.emplace_back(shown.level, item);
        }
        tree->setProperty("items", signature);
    }
    // Selection follows the view on every sync, rebuilt or not, matched through each item's
    // kIndexRole.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const int index = (*it)->data(0, kIndexRole).toInt();
        if (index >= 0 && std::size_t(index) < v.items.size()) (*it)->setSelected(v.items[std::size_t(index)].selected);
    }
}

void fillCustomCombo(QComboBox* box, const CustomView& v) {
    const QString signature = viewSignature(v);
    if (box->property("items").toString() != signature) {
        box->clear();
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            const CustomItem& shown = v.items[i];
            // Indents three spaces for each level beyond the first, so level 1 gets none and level
            // 3 gets six. The path is stored as item data for the activated handler.
            box->addItem(QString(std::max(0, shown.level - 1) * 3, ' ') + qs(shown.text), qs(shown.path));
            // Pathless items are disabled when the combo's model is a QStandardItemModel,
            // QComboBox's default model.
            if (shown.path.empty())
                if (auto* model = qobject_cast<QStandardItemModel*>(box->model()))
                    model->item(int(i))->setEnabled(false);
        }
        box->setProperty("items", signature);
    }
    // chosen is applied on every sync; -1 leaves no current item.
    box->setCurrentIndex(v.chosen);
}

// Works for any list whose elements have a text member.
template <typename List>
QStringList texts(const List& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << qs(e.text);
    return out;
}

}  // namespace

// m_units converts dialog units in the dialog font into pixels, and the window is fixed at the
// template's size.
DialogWindow::DialogWindow(Dialog& dialog, QWidget* owner) : QDialog(owner), m_dialog(dialog), m_units(dialogFont()) {
    setFont(dialogFont());
    // Closing never deletes the window; whoever owns it decides when it is destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(m_units.x(dialog.width()), m_units.y(dialog.height()));
    // The model addresses controls by id; a repeated id (unnamed statics)
    // reaches only its first control, so the others keep their template.
    const auto& templates = dialog.dialogTemplate().controls;
    // m_copies holds a private Control for each template whose id already appeared earlier. With
    // ids 7, 0, 0, the third template gets a copy built from its template that never changes,
    // while the second is read from the model.
    m_copies.resize(templates.size());
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const ControlTemplate& t = templates[i];
        std::size_t first = 0;
        // The search always stops, at index i itself at the latest.
        while (templates[first].id != t.id)
            ++first;
        if (first == i) continue;
        Control c;
        c.tpl = t;
        c.rect = t.rect;
        c.text = t.text;
        c.enabled = (t.style & WS_DISABLED) == 0;
        c.visible = !t.hidden;
        c.imageId = t.imageId;
        m_copies[i] = std::move(c);
    }
    // Widgets are created in template order, which also sets Qt's stacking order until the two
    // passes below adjust it.
    m_widgets.resize(templates.size(), nullptr);
    m_treeItems.resize(templates.size());
    for (std::size_t i = 0; i < templates.size(); ++i)
        m_widgets[i] = makeWidget(controlAt(i), i);
    // Frames go under the controls they hold.
    for (std::size_t i = 0; i < templates.size(); ++i)
        if (templates[i].kind == ControlKind::GroupBox) m_widgets[i]->lower();
    // Pictures drawn over another picture (strips over a page) stay on top.
    for (std::size_t i = 0; i < templates.size(); ++i)
        if (templates[i].kind == ControlKind::Picture && (templates[i].style & SS_NOTIFY)) m_widgets[i]->raise();
    // A focus move made through Qt, by a click or Tab, becomes UserInput::focus on the control
    // that owns the new focus widget. It is skipped during a sync or an action, outside this
    // window, or when the model already has that focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!m_attached || m_syncing || m_acting || !now || !isAncestorOf(now)) return;
        const int id = controlIdOf(now);
        if (id != 0 && id != m_dialog.getFocus()) user([&] { UserInput::focus(m_dialog, id); });
    });
    // The observer is set only after every widget exists, since dialogChanged syncs widgets by
    // index; the first syncAll then fills them.
    m_dialog.setObserver(this);
    syncAll();
}

DialogWindow::~DialogWindow() {
    detach();
}

// After detaching, user() and syncAll return early. The dialog's observer is cleared only while it
// is still this window, so a newer observer is left in place.
void DialogWindow::detach() {
    if (!m_attached) return;
    m_attached = false;
    if (m_dialog.observer() == this) m_dialog.setObserver(nullptr);
}

// Controls with a repeated id read their frozen copy; all others read the live model control by
// id.
const Control& DialogWindow::controlAt(std::size_t index) const {
    if (m_copies[index]) return *m_copies[index];
    return m_dialog.control(m_dialog.dialogTemplate().controls[index].id);
}

// Returns the first widget with this id, so a repeated id maps to its first control; nullptr when
// no template has the id.
QWidget* DialogWindow::widget(int controlId) const {
    const auto& templates = m_dialog.dialogTemplate().controls;
    for (std::size_t i = 0; i < templates.size() && i < m_widgets.size(); ++i)
        if (templates[i].id == controlId) return m_widgets[i];
    return nullptr;
}

// Walks from w up to the dialog, so a widget inside a control, such as a combo's line edit or a
// view's viewport, maps to that control. Returns 0 when no ancestor is a control widget.
int DialogWindow::controlIdOf(const QWidget* w) const {
    for (; w && w != this; w = w->parentWidget())
        for (std::size_t i = 0; i < m_widgets.size(); ++i)
            if (m_widgets[i] == w) return m_dialog.dialogTemplate().controls[i].id;
    return 0;
}

template <typename Action>
void DialogWindow::user(Action&& action) {
    // Dropped during a sync, where the signals come from the window's own updates, and after
    // detaching.
    if (!m_attached || m_syncing) return;
    QtBackend* backend = currentQtBackend();
    // beforeUserAction runs only for the outermost action; an action set off by another action's
    // signal does not call it again.
    if (backend && backend->beforeUserAction && m_acting == 0) backend->beforeUserAction();
    ++m_acting;
    // The action may close the dialog and destroy this window (OK, Cancel).
    const QPointer<DialogWindow> alive(this);
    try {
        action();
    } catch (const UiError&) {
        // The user could not do that (disabled, refused): the sync below undoes it.
    } catch (const std::exception& e) {
        // Other exceptions are logged and do not leave the Qt signal handler.
        qWarning("dialog action failed: %s", e.what());
    }
    // When the window died during the action, its counter no longer exists and the call counts as
    // the outermost one. Otherwise only the call that brings m_acting back to zero counts.
    const bool outermost = !alive || --m_acting == 0;
    // afterUserAction runs only if the same backend is still current, because the action may have
    // replaced it.
    if (backend && backend == currentQtBackend() && backend->afterUserAction && outermost) backend->afterUserAction();
    // dialogChanged skips per-control syncs while m_acting is raised, so this full sync is what
    // shows everything the action changed.
    if (alive && m_attached && m_dialog.isCreated()) syncAll();
}

QWidget* DialogWindow::makeWidget(const Control& c, std::size_t index) {
    const int id = c.id();
    const unsigned style = c.style();
    switch (c.kind()) {
        case ControlKind::Static: {
            auto* w = new ClickLabel(this);
            w->setTextFormat(Qt::PlainText);
            w->setWordWrap(true);
            w->setAlignment(staticAlignment(style));
            // Only SS_NOTIFY statics report clicks; the others leave onClick empty, so ClickLabel
            // passes their releases to QLabel.
            if (style & SS_NOTIFY) w->onClick = [this, id] { user([&] { UserInput::click(m_dialog, id); }); };
            return w;
        }
        case ControlKind::Picture: {
            auto* w = new ClickLabel(this);
            w->setScaledContents(true);
            if (style & SS_NOTIFY) w->onClick = [this, id] { user([&] { UserInput::click(m_dialog, id); }); };
            return w;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(this);
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* w = new QPushButton(this);
            // autoDefault is off, so a focused button does not take over the default role; only a
            // DefPushButton is marked default.
            w->setAutoDefault(false);
            w->setDefault(c.kind() == ControlKind::DefPushButton);
            connect(w, &QPushButton::clicked, this, [this, id] { user([&] { UserInput::click(m_dialog, id); }); });
            return w;
        }
        case ControlKind::RadioButton: {
            auto* w = new QRadioButton(this);
            w->setAutoExclusive(false);  // the model keeps the groups
            connect(w, &QRadioButton::clicked, this, [this, id] { user([&] { UserInput::click(m_dialog, id); }); });
            return w;
        }
        case ControlKind::CheckBox: {
            auto* w = new QCheckBox(this);
            const unsigned type = style & BS_TYPEMASK;
            // BS_3STATE and BS_AUTO3STATE show a third state. The state itself comes from the
            // model on sync, because a click only calls UserInput::click.
            w->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            connect(w, &QCheckBox::clicked, this, [this, id] { user([&] { UserInput::click(m_dialog, id); }); });
            return w;
        }
        case ControlKind::Edit: {
            if (style & ES_MULTILINE) {
                auto* w = new QPlainTextEdit(this);
                w->setReadOnly(style & ES_READONLY);
                // textChanged fires on every change, and each one sends the whole text to
                // typeText; the signal raised by sync's own setPlainText is dropped under
                // m_syncing.
                connect(w, &QPlainTextEdit::textChanged, this, [this, w, id] {
                    user([&] { UserInput::typeText(m_dialog, id, w->toPlainText().toStdWString()); });
                });
                return w;
            }
            auto* w = new QLineEdit(this);
            w->setReadOnly(style & ES_READONLY);
            w->setAlignment(editAlignment(style));
            if (style & ES_PASSWORD) w->setEchoMode(QLineEdit::Password);
            // textEdited fires only for the user's edits, so setText during a sync sends nothing.
            connect(w, &QLineEdit::textEdited, this, [this, id](const QString& text) {
                user([&] { UserInput::typeText(m_dialog, id, text.toStdWString()); });
            });
            return w;
        }
        case ControlKind::ListBox: {
            auto* w = new QListWidget(this);
            // Extended selection wins when both selection bits are set.
            w->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                                : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                            : QAbstractItemView::SingleSelection);
            const bool multi = isMultiList(c);
            // A multi-selection list sends the full set of selected rows. A single-selection list
            // sends its current row and notes it in justSelected for the click handler below.
            connect(w, &QListWidget::itemSelectionChanged, this, [this, w, id, multi] {
                if (m_syncing) return;
                if (multi) {
                    std::vector<int> rows;
                    for (int i = 0; i < w->count(); ++i)
                        if (w->item(i)->isSelected()) rows.push_back(i);
                    user([&] { UserInput::selectIndexes(m_dialog, id, rows); });
                } else if (w->currentRow() >= 0) {
                    const int row = w->currentRow();
                    w->setProperty("justSelected", row);
                    user([&] { UserInput::selectIndex(m_dialog, id, row); });
                }
            });
            // A click on the entry already selected tells the program again
            // (LBN_SELCHANGE), as the system's list box does: a list that
            // opens with its only entry selected can still be chosen.
            if (!multi)
                connect(w, &QListWidget::itemClicked, this, [this, w, id](QListWidgetItem* item) {
                    // A click on the row that was just selected belongs to the same gesture and is
                    // skipped. The mark is cleared on every click, so a later click on that row,
                    // with no selection change, selects it again.
                    const int row = w->row(item);
                    const QVariant just = w->property("justSelected");
                    w->setProperty("justSelected", QVariant());
                    if (row < 0 || (just.isValid() && just.toInt() == row)) return;
                    user([&] { UserInput::selectIndex(m_dialog, id, row); });
                });
            connect(w, &QListWidget::itemDoubleClicked, this, [this, w, id](QListWidgetItem* item) {
                const int row = w->row(item);
                user([&] { UserInput::doubleClick(m_dialog, id, row); });
            });
            return w;
        }
        case ControlKind::ComboBox: {
            auto* w = new QComboBox(this);
            w->setEditable(isEditableCombo(c));
            w->setMaxVisibleItems(12);
            // activated fires only for the user's choice, including a choice of the entry already
            // current.
            connect(w, &QComboBox::activated, this,
                    [this, id](int row) { user([&] { UserInput::selectIndex(m_dialog, id, row); }); });
            // Only an editable combo has a line edit; what is typed there goes to typeText.
            if (w->lineEdit())
                connect(w->lineEdit(), &QLineEdit::textEdited, this, [this, id](const QString& text) {
                    user([&] { UserInput::typeText(m_dialog, id, text.toStdWString()); });
                });
            return w;
        }
        case ControlKind::ListView: {
            auto* w = new QTreeWidget(this);
            w->setRootIsDecorated(false);
            w->setUniformRowHeights(true);
            w->setEditTriggers(QAbstractItemView::NoEditTriggers);  // the model begins label editing
            w->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ExtendedSelection);
            w->header()->setSectionsClickable(false);
            // Only a current row that is selected counts. Its index goes to selectIndex and into
            // justSelected, so the click that caused it does not also begin label editing.
            connect(w, &QTreeWidget::itemSelectionChanged, this, [this, w, id] {
                if (m_syncing) return;
                QTreeWidgetItem* current = w->currentItem();
                if (!current || !current->isSelected()) return;
                const int row = w->indexOfTopLevelItem(current);
                w->setProperty("justSelected", row);
                user([&] { UserInput::selectIndex(m_dialog, id, row); });
            });
            // A click on the row already selected begins editing its label.
            connect(w, &QTreeWidget::itemClicked, this, [this, w, id](QTreeWidgetItem* item, int) {
                const int row = w->indexOfTopLevelItem(item);
                const QVariant just = w->property("justSelected");
                w->setProperty("justSelected", QVariant());
                // A click on a row that was already selected, with no selection change in between,
                // begins label editing when LVS_EDITLABELS allows it.
                if (just.isValid() && just.toInt() == row) return;
                if (row >= 0 && item->isSelected() && (m_dialog.control(id).style() & LVS_EDITLABELS))
                    beginLabelEdit(id, row);
            });
            connect(w, &QTreeWidget::itemDoubleClicked, this, [this, w, id](QTreeWidgetItem* item, int) {
                const int row = w->indexOfTopLevelItem(item);
                // Under LVS_EDITLABELS a double click edits the label instead of sending a
                // double-click.
                if (m_dialog.control(id).style() & LVS_EDITLABELS)
                    beginLabelEdit(id, row);
                else
                    user([&] { UserInput::doubleClick(m_dialog, id, row); });
            });
            // The editor closes: committed text or Escape ends the model's editing.
            connect(w->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                    [this, w, id](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
                        // The editing mark is cleared whatever happens, so a later sync may open a
                        // new editor. The row comes from the model, and a closed editor is ignored
                        // when the model is no longer editing. RevertModelCache sends nullopt, as
                        // Escape; any other hint commits the line edit's text.
                        w->setProperty("editing", false);
                        const int row = m_dialog.control(id).editingRow;
                        if (row < 0) return;
                        std::optional<std::wstring> text;
                        if (hint != QAbstractItemDelegate::RevertModelCache)
                            if (auto* line = qobject_cast<QLineEdit*>(editor)) text = line->text().toStdWString();
                        user([&] { UserInput::editLabel(m_dialog, id, row, text); });
                    });
            return w;
        }
        case ControlKind::TreeView: {
            auto* w = new QTreeWidget(this);
            w->setHeaderHidden(true);
            w->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
            connect(w, &QTreeWidget::itemExpanded, this, [this, index, id](QTreeWidgetItem* item) {
                if (m_syncing) return;
                // m_treeItems[index] maps model handles to widget items. A scan finds the expanded
                // item's handle, and the model's checks may still refuse the expansion.
                for (const auto& [handle, qitem] : m_treeItems[index])
                    if (qitem == item) user([&, h = handle] { UserInput::expandTreeItem(m_dialog, id, h); });
            });
            connect(w, &QTreeWidget::itemCollapsed, this, [this, index, id](QTreeWidgetItem* item) {
                if (m_syncing) return;
                for (const auto& [handle, qitem] : m_treeItems[index])
                    if (qitem == item) user([&, h = handle] { m_dialog.tvExpand(id, h, TVE_COLLAPSE); });
            });
            connect(w, &QTreeWidget::currentItemChanged, this, [this, index, id](QTreeWidgetItem* item) {
                // A null current item, as when the tree is cleared, is ignored.
                if (m_syncing || !item) return;
                for (const auto& [handle, qitem] : m_treeItems[index])
                    if (qitem == item) user([&, h = handle] { UserInput::selectTreeItem(m_dialog, id, h); });
            });
            return w;
        }
        case ControlKind::Tab: {
            auto* w = new QTabBar(this);
            w->setExpanding(false);
            w->setDrawBase(false);
            connect(w, &QTabBar::tabBarClicked, this, [this, id](int tab) {
                // -1 means a click beside the tabs. If the model keeps its tab, the resync puts
                // the bar back.
                if (tab >= 0) user([&] { UserInput::chooseTab(m_dialog, id, tab); });
            });
            return w;
        }
        case ControlKind::DatePicker: {
            auto* w = new QDateEdit(this);
            w->setCalendarPopup(true);
            w->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            connect(w, &QDateEdit::dateChanged, this, [this, id](const QDate& date) {
                if (m_syncing) return;
                // Only year, month and day come from the widget; the time fields keep the model's
                // values.
                DateTime d = m_dialog.control(id).date;
                d.year = date.year();
                d.month = date.month();
                d.day = date.day();
                user([&] { UserInput::setDate(m_dialog, id, d); });
            });
            return w;
        }
        case ControlKind::Spin: {
            auto* w = new SpinArrows(this);
            // Each arrow click is one step, +1 or -1.
            connect(w->up, &QToolButton::clicked, this,
                    [this, id] { user([&] { UserInput::spin(m_dialog, id, 1); }); });
            connect(w->down, &QToolButton::clicked, this,
                    [this, id] { user([&] { UserInput::spin(m_dialog, id, -1); }); });
            return w;
        }
        case ControlKind::Custom: {
            // Host controls (list and combo of the host's objects) come with a
            // widget factory of their own; until one is registered, a framed
            // box shows what the control holds.
            if (QWidget* made = detail::makeCustomWidget(m_dialog, id, c.tpl.className, this)) return made;
            // The view is read once, at creation. Its combo flag, or its absence, fixes the widget
            // as a combo, a tree or a plain label for the life of the window.
            const std::optional<CustomView> view = c.custom ? c.custom->view() : std::nullopt;
            if (view && view->combo) {
                // The user's choice goes to the control as a scripted user's "select <path>".
                auto* w = new QComboBox(this);
                w->setMaxVisibleItems(16);
                // A pathless item refuses the choice by throwing UiError inside user(); the resync
                // then puts the combo back on the view's chosen item.
                connect(w, &QComboBox::activated, this, [this, w, id](int row) {
                    const QString path = w->itemData(row).toString();
                    user([&] {
                        if (path.isEmpty()) throw UiError(L"this item cannot be chosen");
                        UserInput::customAction(m_dialog, id, L"select " + path.toStdWString());
                    });
                });
                return w;
            }
            if (view) {
                auto* w = new QTreeWidget(this);
                w->setHeaderHidden(true);
                w->setSelectionMode(view->multiple ? QAbstractItemView::MultiSelection
                                                   : QAbstractItemView::SingleSelection);
                // What the user selected or unselected goes to the control as
                // the scripted user's "unselect <path>" and "select <path>".
                connect(w, &QTreeWidget::itemSelectionChanged, this, [this, w, id] {
                    // The widget's selection is compared with the model's current view item by
                    // item. An item that lost its selection gives unselect <path>, and one that
                    // gained it gives select <path>. Unselects go first, so a single-selection
                    // move from A to B runs unselect A and then select B.
                    if (m_syncing) return;
                    const Control& now = m_dialog.control(id);
                    const std::optional<CustomView> model = now.custom ? now.custom->view() : std::nullopt;
                    if (!model) return;
                    std::vector<std::wstring> actions;
                    for (QTreeWidgetItemIterator it(w); *it; ++it) {
                        const int index = (*it)->data(0, kIndexRole).toInt();
                        const QString path = (*it)->data(0, kPathRole).toString();
                        if (path.isEmpty() || index < 0 || std::size_t(index) >= model->items.size()) continue;
                        const bool was = model->items[std::size_t(index)].selected;
                        if (was && !(*it)->isSelected())
                            actions.insert(actions.begin(), L"unselect " + path.toStdWString());
                        if (!was && (*it)->isSelected()) actions.push_back(L"select " + path.toStdWString());
                    }
                    if (!actions.empty())
                        user([&] {
                            for (const std::wstring& action : actions)
                                UserInput::customAction(m_dialog, id, action);
                        });
                });
                return w;
            }
            // Without a view, the label shows describe(), which is set on sync.
            auto* w = new QLabel(this);
            w->setFrameShape(QFrame::StyledPanel);
            w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            w->setWordWrap(true);
            return w;
        }
    }
    // A plain widget for any kind the switch does not return from.
    return new QWidget(this);
}

void DialogWindow::place(std::size_t index) {
    const Control& c = controlAt(index);
    QRect r = m_units.rect(c.rect);
    // A combo box's height in the template includes its dropped list.
    // So does a host combo control's.
    const bool combo =
        c.kind() == ControlKind::ComboBox ||
        (c.kind() == ControlKind::Custom &&
         QString::fromStdWString(c.tpl.className).contains(QStringLiteral("Combo"), Qt::CaseInsensitive));
    // A combo's height is capped at 12 dialog units. A host control counts as a combo when its
    // class name contains Combo, in any case.
    if (combo) r.setHeight(std::min(r.height(), m_units.y(12)));
    m_widgets[index]->setGeometry(r);
}

void DialogWindow::syncWindow() {
    setWindowTitle(captionText(m_dialog.getCaption(), false));
    setFixedSize(m_units.x(m_dialog.width()), m_units.y(m_dialog.height()));
    setEnabled(m_dialog.isWindowEnabled());
}

void DialogWindow::syncAll() {
    if (!m_attached || !m_dialog.isCreated()) return;
    // The window's own writes are fenced by m_syncing, like the controls' writes in sync.
    ++m_syncing;
    syncWindow();
    --m_syncing;
    for (std::size_t i = 0; i < m_widgets.size(); ++i)
        sync(i);
    // Focus moves to the model's focused control only when the window is visible and no action is
    // running. It also stays put when that widget, or a widget inside it such as an open label
    // editor, already has the focus.
    const int focus = m_dialog.getFocus();
    // Focus inside the control (a list view's label editor) is the control's.
    const QWidget* current = QApplication::focusWidget();
    if (QWidget* w = focus ? widget(focus) : nullptr;
        w && isVisible() && !w->hasFocus() && !w->isAncestorOf(current) && !m_acting) {
        ++m_syncing;
        w->setFocus(Qt::OtherFocusReason);
        --m_syncing;
    }
}

void DialogWindow::treeRebuild(const Control& c, std::size_t index) {
    auto* w = static_cast<QTreeWidget*>(m_widgets[index]);
    auto& items = m_treeItems[index];
    // Rebuilt when the items differ; otherwise only texts, expansion and selection follow.
    bool same = items.size() == c.nodes.size();
    for (const auto& [handle, node] : c.nodes)
        if (!items.count(handle)) same = false;
    if (!same) {
        w->clear();
        items.clear();
        // std::function lets the lambda call itself for each child.
        std::function<void(TreeItem, QTreeWidgetItem*)> add = [&](TreeItem handle, QTreeWidgetItem* parent) {
            const TreeNode& node = c.nodes.at(handle);
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(w);
            items[handle] = item;
            for (TreeItem child : node.children)
                add(child, item);
        };
        for (TreeItem root : c.roots)
            add(root, nullptr);
    }
    // Texts, child indicators and expansion are rewritten on every sync. The itemExpanded signals
    // this emits are ignored because sync has raised m_syncing.
    for (const auto& [handle, node] : c.nodes) {
        QTreeWidgetItem* item = items[handle];
        item->setText(0, qs(node.text));
        item->setChildIndicatorPolicy(node.childrenMark ? QTreeWidgetItem::ShowIndicator
                                                        : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        item->setExpanded(node.expanded);
    }
    // A selection handle with no item clears the current item.
    if (auto it = items.find(c.treeSelection); it != items.end())
        w->setCurrentItem(it->second);
    else
        w->setCurrentItem(nullptr);
}

void DialogWindow::sync(std::size_t index) {
    const Control& c = controlAt(index);
    QWidget* w = m_widgets[index];
    ++m_syncing;
    // Geometry, visibility and enabled state are applied for every kind before its own content.
    place(index);
    w->setHidden(!c.visible);
    w->setEnabled(c.enabled);
    switch (c.kind()) {
        case ControlKind::Static:
            static_cast<QLabel*>(w)->setText(captionText(c.text, false));
            break;
        case ControlKind::Picture: {
            static_cast<QLabel*>(w)->setPixmap(QPixmap::fromImage(detail::bitmap(c.imageId)));
            break;
        }
        case ControlKind::GroupBox: {
            auto* g = static_cast<QGroupBox*>(w);
            g->setTitle(captionText(c.text, true));
            // A title wider than its frame is shown whole: the frame grows to
            // the right as far as the dialog allows, then the title's font
            // shrinks.
            const QString title = captionText(c.text, false);
            QFont font = this->font();
            // need is the title's width in the dialog font plus 8 dialog units. The frame grows to
            // min(need, the room left to the dialog's right edge less 2 units) but never shrinks.
            // The font then shrinks by 0.5 pt until the scaled need fits or 6 pt is reached.
            // Example: need 200 px at 9 pt in a 150 px frame stops at 6.5 pt, where 200 × 6.5 / 9
            // ≈ 144.
            const int need = QFontMetrics(font).horizontalAdvance(title) + m_units.x(8);
            if (!title.isEmpty() && need > g->width()) {
                g->resize(std::max(g->width(), std::min(need, width() - g->x() - m_units.x(2))), g->height());
                while (need * font.pointSizeF() / this->font().pointSizeF() > g->width() && font.pointSizeF() > 6)
                    font.setPointSizeF(font.pointSizeF() - 0.5);
            }
            // The font is set even when unchanged, so a title that fits again goes back to the
            // dialog font.
            g->setFont(font);
            break;
        }
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            static_cast<QPushButton*>(w)->setText(captionText(c.text, true));
            break;
        case ControlKind::RadioButton: {
            auto* b = static_cast<QRadioButton*>(w);
            b->setText(captionText(c.text, true));
            // A radio button shows checked only for BST_CHECKED.
            b->setChecked(c.check == BST_CHECKED);
            break;
        }
        case ControlKind::CheckBox: {
            auto* b = static_cast<QCheckBox*>(w);
            b->setText(captionText(c.text, true));
            b->setCheckState(c.check == BST_CHECKED         ? Qt::Checked
                             : c.check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                            : Qt::Unchecked);
            break;
        }
        case ControlKind::Edit:
            if (auto* line = qobject_cast<QLineEdit*>(w)) {
                // Text is replaced only when it differs, so the cursor of a field being typed in
                // stays where it is.
                if (line->text() != qs(c.text)) line->setText(qs(c.text));
            } else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
                if (box->toPlainText() != qs(c.text)) box->setPlainText(qs(c.text));
            }
            break;
        case ControlKind::ListBox: {
            auto* l = static_cast<QListWidget*>(w);
            const QStringList wanted = texts(c.entries);
            QStringList shown;
            for (int i = 0; i < l->count(); ++i)
                shown << l->item(i)->text();
            // Items are rebuilt only when their texts differ.
            if (shown != wanted) {
                l->clear();
                l->addItems(wanted);
            }
            // A multi-selection list copies each entry's selected flag. A single-selection list
            // sets its current row from curSel, or clears the selection when curSel is out of
            // range, -1 included.
            if (isMultiList(c)) {
                for (int i = 0; i < l->count(); ++i)
                    l->item(i)->setSelected(c.entries[static_cast<std::size_t>(i)].selected);
            } else if (c.curSel >= 0 && c.curSel < l->count()) {
                l->setCurrentRow(c.curSel);
            } else {
                l->clearSelection();
            }
            break;
        }
        case ControlKind::ComboBox: {
            auto* b = static_cast<QComboBox*>(w);
            const QStringList wanted = texts(c.entries);
            QStringList shown;
            for (int i = 0; i < b->count(); ++i)
                shown << b->itemText(i);
            if (shown != wanted) {
                b->clear();
                b->addItems(wanted);
            }
            // curSel -1 leaves no current entry. An editable combo then shows the model's text,
            // which may match no entry.
            b->setCurrentIndex(c.curSel);
            if (b->isEditable() && b->currentText() != qs(c.text)) b->setEditText(qs(c.text));
            break;
        }
        case ControlKind::ListView: {
            auto* t = static_cast<QTreeWidget*>(w);
            QStringList headers;
            for (const auto& col : c.columns)
                headers << qs(col.text);
            // Columns are reset only when their count or the first header differs, and widths
            // above 0 come from the model. A list view with no columns still gets one.
            if (t->columnCount() != std::max<int>(1, int(headers.size())) ||
                t->headerItem()->text(0) != headers.value(0)) {
                t->setColumnCount(std::max<int>(1, int(headers.size())));
                t->setHeaderLabels(headers);
                for (std::size_t i = 0; i < c.columns.size(); ++i)
                    if (c.columns[i].width > 0) t->setColumnWidth(int(i), c.columns[i].width);
            }
            // Rows are recreated only when their count differs. Cells then follow text by text,
            // each row's selection is copied, and every row is made editable so that editItem can
            // open an editor despite NoEditTriggers.
            if (t->topLevelItemCount() != int(c.rows.size())) {
                t->clear();
                for (std::size_t r = 0; r < c.rows.size(); ++r)
                    t->addTopLevelItem(new QTreeWidgetItem());
            }
            for (std::size_t r = 0; r < c.rows.size(); ++r) {
                QTreeWidgetItem* item = t->topLevelItem(int(r));
                for (std::size_t s = 0; s < c.rows[r].texts.size(); ++s)
                    if (item->text(int(s)) != qs(c.rows[r].texts[s])) item->setText(int(s), qs(c.rows[r].texts[s]));
                item->setSelected(c.rows[r].selected);
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            }
            // The program (or a double click the model accepted) began editing a label.
            if (c.editingRow >= 0 && c.editingRow < t->topLevelItemCount() && !t->property("editing").toBool()) {
                t->setProperty("editing", true);
                t->editItem(t->topLevelItem(c.editingRow), 0);
                // The click or key that began the editing ends by focusing the
                // view: the editor takes the focus once that is over.
                QMetaObject::invokeMethod(
                    t,
                    [t] {
                        for (QLineEdit* editor : t->viewport()->findChildren<QLineEdit*>())
                            if (editor->isVisible()) {
                                editor->setFocus(Qt::OtherFocusReason);
                                editor->selectAll();
                            }
                    },
                    Qt::QueuedConnection);
            }
            break;
        }
        case ControlKind::TreeView:
            treeRebuild(c, index);
            break;
        case ControlKind::Tab: {
            auto* t = static_cast<QTabBar*>(w);
            const QStringList wanted = texts(c.entries);
            QStringList shown;
            for (int i = 0; i < t->count(); ++i)
                shown << t->tabText(i);
            if (shown != wanted) {
                while (t->count() > 0)
                    t->removeTab(0);
                for (const QString& label : wanted)
                    t->addTab(captionText(label.toStdWString(), true));
            }
            // curSel is applied on every sync, which is how a tab change the model refused is
            // undone.
            t->setCurrentIndex(c.curSel);
            break;
        }
        case ControlKind::DatePicker:
            static_cast<QDateEdit*>(w)->setDate(toQDate(c.date));
            break;
        case ControlKind::Spin:
            // Spin arrows show no value; placement, visibility and enabled state are all they
            // need.
            break;
        case ControlKind::Custom:
            // The label fallback shows describe(); tree and combo views are refilled from view().
            if (auto* l = qobject_cast<QLabel*>(w); l && c.custom) {
                l->setText(qs(c.custom->describe()));
            } else if (const std::optional<CustomView> view = c.custom ? c.custom->view() : std::nullopt) {
                if (auto* tree = qobject_cast<QTreeWidget*>(w)) fillCustomTree(tree, *view);
                if (auto* box = qobject_cast<QComboBox*>(w)) fillCustomCombo(box, *view);
            }
            break;
    }
    --m_syncing;
}

void DialogWindow::beginLabelEdit(int controlId, int row) {
    bool begun = false;
    user([&] {
        // The model is asked only when it is not already editing this row.
        if (m_dialog.lvEditingItem(controlId) != row) begun = m_dialog.lvEditLabel(controlId, row);
    });
    (void)begun;  // the sync opens the editor when the model accepted
}

void DialogWindow::dialogChanged(Dialog& dialog, int controlId, Change what) {
    // Changes to another dialog, or changes after detaching, are ignored.
    if (&dialog != &m_dialog || !m_attached) return;
    switch (what) {
        // Destroyed detaches for good and hides the window; Ended only hides it and keeps the
        // observer.
        case Change::Destroyed:
            detach();
            hide();
            return;
        case Change::Ended:
            hide();
            return;
        // Creation and visibility changes need no widget update here.
        case Change::Created:
        case Change::Visibility:
            return;
        default:
            break;
    }
    if (m_acting) return;  // synced as a whole once the action returns
    // Control id 0 stands for the whole dialog.
    if (controlId == 0) {
        syncAll();
        return;
    }
    const auto& templates = m_dialog.dialogTemplate().controls;
    // Every template index with this id is synced, frozen copies included.
    for (std::size_t i = 0; i < templates.size() && i < m_widgets.size(); ++i)
        if (templates[i].id == controlId) sync(i);
    // A focus change also syncs everything, which moves the Qt focus to match.
    if (what == Change::Focus) syncAll();
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            user([&] { UserInput::pressEscape(m_dialog); });
            return;
        case Qt::Key_F2: {
            // F2 edits the label of a list view's current row.
            auto* list = qobject_cast<QTreeWidget*>(QApplication::focusWidget());
            const int id = list ? controlIdOf(list) : 0;
            if (id != 0 && m_dialog.control(id).kind() == ControlKind::ListView &&
                (m_dialog.control(id).style() & LVS_EDITLABELS) && list->currentItem()) {
                beginLabelEdit(id, list->indexOfTopLevelItem(list->currentItem()));
                return;
            }
            break;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            QWidget* focus = QApplication::focusWidget();
            // Return from a multi-line edit goes to QDialog's own handling instead of pressEnter.
            if (qobject_cast<QPlainTextEdit*>(focus)) break;
            // Return in a label's editor ends the editing (the view commits
            // it), not the dialog.
            for (QWidget* up = focus ? focus->parentWidget() : nullptr; up && up != this; up = up->parentWidget())
                if (qobject_cast<QAbstractItemView*>(up)) return;
            // A focused push button is clicked directly, so Return runs that button's command
            // rather than the default one.
            if (auto* button = qobject_cast<QPushButton*>(focus)) {
                button->click();
                return;
            }
            // Anywhere else, Return is the model's pressEnter.
            user([&] { UserInput::pressEnter(m_dialog); });
            return;
        }
        default:
            break;
    }
    QDialog::keyPressEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    event->ignore();  // the model decides (its onClose may refuse)
    user([&] { UserInput::closeWindow(m_dialog); });
}

void DialogWindow::reject() {
    // reject, Qt's own way of cancelling a dialog, goes to the model as Escape; the window does
    // not close by itself.
    user([&] { UserInput::pressEscape(m_dialog); });
}

void DialogWindow::mouseReleaseEvent(QMouseEvent* event) {
    // A left-button release that reaches the dialog itself is a background click at the release
    // point, in the window's pixel coordinates; other buttons go to QDialog.
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        user([&] { UserInput::clickBackground(m_dialog, p.x(), p.y()); });
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

}  // namespace plat::ui::qt
