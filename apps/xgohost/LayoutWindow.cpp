/*
 * Shows and edits the layouts of one map through the xgo calls. reload fills the list from the
 * map; a change of row calls showLayout, which opens a working copy (m_copy) of that layout and
 * fills the block table. Edits in the value column go straight into the copy through blockEdited
 * and enable Enregistrer, and saveEdits stores the copy back into the map under the same name.
 * m_filling tells changes the code makes to the list or table apart from the user's edits, and the
 * enabled state of the Save button serves as the unsaved-edits flag that hasUnsavedEdits and
 * confirmDropEdits read. m_mapChanged records any stored, imported or deleted layout.
 */
#include "apps/xgohost/LayoutWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "apps/xgohost/SaveQuestion.h"
#include "platform/codepage/CodePage.h"
#include "platform/registry/Registry.h"

#include <xgo_host.h>

namespace xgohost {

namespace {

// Side in pixels of the square preview; the page is fitted inside it with its own proportions.
constexpr int kPreviewSide = 420;
// The two block kinds whose value cell can be edited; KindName names them Texte and Carte.
constexpr long kTextBlock = 101, kMapBlock = 102;
// Property numbers passed to the block property calls for the text of text blocks and the scale of
// map blocks.
constexpr long kPropText = 10, kPropScale = 18;

// Layout and block names are narrow texts in the platform's code page.
QString fromAnsi(const std::string& text) {
    return QString::fromStdWString(plat::fromAnsi(text));
}
std::string toAnsi(const QString& text) {
    return plat::toAnsi(text.toStdWString());
}

// Kinds not listed show as "Bloc n" with their number.
QString KindName(long kind) {
    switch (kind) {
        case 101:
            return QStringLiteral("Texte");
        case 102:
            return QStringLiteral("Carte");
        case 103:
            return QStringLiteral("Image");
        case 104:
            return QStringLiteral("Rectangle");
        case 105:
            return QStringLiteral("Ligne");
        case 106:
            return QStringLiteral("Échelle graphique");
        case 107:
            return QStringLiteral("Flèche du nord");
        default:
            return QStringLiteral("Bloc %1").arg(kind);
    }
}

QString BlockName(XGOLAYOUT layout, XGOBLOCK block) {
    // Two calls: the first, with no buffer, answers the length, and a negative answer is treated
    // as 0; one byte is added for the terminator. The second fills the buffer, and its answer
    // trims the string, so a 5-character name uses a 6-byte buffer that ends up 5 long.
    std::string name(static_cast<std::size_t>(std::max(XgoLayoutBlockName(layout, block, nullptr, 0), 0L)) + 1, '\0');
    name.resize(
        static_cast<std::size_t>(std::max(XgoLayoutBlockName(layout, block, name.data(), long(name.size())), 0L)));
    return fromAnsi(name);
}

QString BlockText(XGOLAYOUT layout, XGOBLOCK block) {
    const long size = XgoBlockPropertySize(layout, block, kPropText);
    if (size <= 0) return {};
    // The buffer is as long as the property; the text is then cut at its first NUL, which drops
    // the terminator and anything after it.
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!XgoGetBlockProperty(layout, block, kPropText, size, text.data())) return {};
    text.resize(std::strlen(text.c_str()));
    return fromAnsi(text);
}

// The same two-call pattern as BlockName, for whichever error getter is passed in; the bytes are
// read as UTF-8 and not through the code page.
QString LastError(long (*get)(char*, long)) {
    std::string why(static_cast<std::size_t>(std::max(get(nullptr, 0), 0L)) + 1, '\0');
    why.resize(static_cast<std::size_t>(std::max(get(why.data(), long(why.size())), 0L)));
    return QString::fromStdString(why);
}

}  // namespace

LayoutWindow::LayoutWindow(XGOMAP map, QWidget* parent) : QDialog(parent), m_map(map) {
    setWindowTitle(QStringLiteral("Mises en page de la carte"));
    setObjectName(QStringLiteral("layoutWindow"));
    m_list = new QListWidget(this);
    m_list->setMinimumWidth(220);
    m_preview = new QLabel(this);
    m_preview->setFixedSize(kPreviewSide, kPreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    m_blocks = new QTableWidget(0, 3, this);
    m_blocks->setHorizontalHeaderLabels(
        {QStringLiteral("Bloc"), QStringLiteral("Genre"), QStringLiteral("Texte ou échelle (1/...)")});
    m_blocks->horizontalHeader()->setStretchLastSection(true);
    m_blocks->verticalHeader()->hide();
    m_blocks->setMinimumHeight(160);

    auto* import = new QPushButton(QStringLiteral("Importer..."), this);
    m_delete = new QPushButton(QStringLiteral("Supprimer"), this);
    m_save = new QPushButton(QStringLiteral("Enregistrer"), this);
    auto* close = new QPushButton(QStringLiteral("Fermer"), this);
    // Save starts disabled: its enabled state marks edits not yet stored, and only an accepted
    // edit turns it on.
    m_save->setEnabled(false);

    auto* right = new QVBoxLayout;
    right->addWidget(m_preview, 0, Qt::AlignHCenter);
    right->addWidget(m_blocks, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_list);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(import);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(buttons);

    connect(m_list, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem* previous) {
                // Set while the code itself moves the selection back, so the change it causes is
                // ignored here.
                if (m_filling) return;
                // Another layout chosen with edits pending: asked first; Annuler keeps the layout shown.
                if (previous && previous->text() == m_current && !confirmDropEdits()) {
                    m_filling = true;
                    m_list->setCurrentItem(previous);
                    m_filling = false;
                    return;
                }
                showLayout(current ? current->text() : QString());
            });
    // cellChanged also fires while showLayout fills the table; blockEdited ignores those calls
    // through m_filling.
    connect(m_blocks, &QTableWidget::cellChanged, this, [this](int row, int column) { blockEdited(row, column); });
    connect(import, &QPushButton::clicked, this, [this] {
        // The file dialog starts in the "layouts" folder under the platform's configuration
        // directory.
        const QString folder = QString::fromStdString((plat::configDirectory() / "layouts").string());
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Importer une mise en page"), folder,
            QStringLiteral("Mises en page (*.xml);;Tous les fichiers (*)"), nullptr, QFileDialog::DontUseNativeDialog);
        if (!path.isEmpty()) importFile(path);
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteLayout(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveEdits(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The first fill selects the first layout, or shows the empty-map text when there is none.
    reload();
}

LayoutWindow::~LayoutWindow() = default;

// An empty name keeps the layout shown now. Pending edits are dropped here without a question,
// which is why importFile asks first.
void LayoutWindow::reload(const QString& name) {
    const QString keep = name.isEmpty() ? m_current : name;
    // Signals stay off while the list is cleared and filled, so the rows passing by do not open
    // layouts or ask the save question.
    m_list->blockSignals(true);
    m_save->setEnabled(false);
    m_list->clear();
    // Layout numbers are walked until the map answers 0; a name that cannot be read into the
    // 512-byte buffer leaves its layout out of the list.
    for (long n = XgoGetFirstLayout(m_map); n != 0; n = XgoGetNextLayout(m_map, n)) {
        char buffer[512] = {};
        if (XgoGetLayoutName(m_map, n, buffer, sizeof buffer)) m_list->addItem(fromAnsi(buffer));
    }
    m_list->blockSignals(false);
    const auto found = m_list->findItems(keep, Qt::MatchExactly);
    // After clear() there is no current row, so selecting one here fires currentItemChanged with
    // no previous row: showLayout runs without a save question. With an empty list no signal
    // fires, hence the direct showLayout call.
    if (!found.isEmpty())
        m_list->setCurrentItem(found.front());
    else if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    else
        showLayout({});
    m_delete->setEnabled(m_list->count() > 0);
}

void LayoutWindow::showLayout(const QString& name) {
    // The old copy is let go before the new layout is opened.
    closeCopy();
    m_current = name;
    // No copy when the name is empty or the open fails; the table then stays empty.
    m_copy = name.isEmpty() ? nullptr : XgoOpenLayout(m_map, toAnsi(name).c_str());
    // The table is filled under m_filling, so the cellChanged signals of the fill are not taken as
    // edits.
    m_filling = true;
    m_blocks->setRowCount(0);
    const long count = m_copy ? XgoLayoutBlockCount(m_copy) : 0;
    // Blocks are numbered from 1; table row r shows block r + 1, which blockEdited relies on.
    for (long i = 1; i <= count; ++i) {
        XGOBLOCK block = XgoLayoutBlockAt(m_copy, i);
        const long kind = XgoLayoutBlockKind(m_copy, block);
        const int row = m_blocks->rowCount();
        m_blocks->insertRow(row);
        auto* nameItem = new QTableWidgetItem(BlockName(m_copy, block));
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
        auto* kindItem = new QTableWidgetItem(KindName(kind));
        kindItem->setFlags(kindItem->flags() & ~Qt::ItemIsEditable);
        auto* value = new QTableWidgetItem;
        if (kind == kTextBlock) {
            value->setText(BlockText(m_copy, block));
        } else if (kind == kMapBlock && XgoBlockPropertySize(m_copy, block, kPropScale) == sizeof(double)) {
            double scale = 0;
            XgoGetBlockProperty(m_copy, block, kPropScale, sizeof scale, &scale);
            // The map keeps the scale as a fraction and the cell shows its rounded denominator:
            // 0.0004 shows as 2500. The cell is filled only when the property is exactly the size
            // of a double.
            value->setText(scale > 0 ? QString::number(std::llround(1.0 / scale)) : QString());
        } else {
            // Blocks of other kinds, and map blocks without a readable scale, get a read-only
            // value cell.
            value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        }
        m_blocks->setItem(row, 0, nameItem);
        m_blocks->setItem(row, 1, kindItem);
        m_blocks->setItem(row, 2, value);
    }
    m_filling = false;
    // A freshly opened copy has no edits, so Save goes back to disabled.
    m_save->setEnabled(false);
    drawPreview();
}

void LayoutWindow::drawPreview() {
    // The layout is looked up in the map by its name; saveEdits redraws the preview after storing.
    const long number = m_current.isEmpty() ? 0 : XgoFindLayout(m_map, toAnsi(m_current).c_str());
    double width = 0, height = 0;
    // No layout, an unknown size or a page without area leaves the preview empty; the explanatory
    // text is shown only when no layout is selected at all.
    if (!number || !XgoHostGetLayoutSize(m_map, number, &width, &height) || width <= 0 || height <= 0) {
        m_preview->setPixmap({});
        m_preview->setText(m_current.isEmpty() ? QStringLiteral("Aucune mise en page dans la carte.\n"
                                                                "Importez-en une (Importer...).")
                                               : QString());
        return;
    }
    // The page as it prints: its own proportions, inside the preview square.
    const double ratio = width / height;
    // The longer page side gets the full 420 pixels. For a 210 × 297 page the ratio is 0.707,
    // which gives 297 × 420 pixels; for 297 × 210 it gives 420 × 297. Each side is at least 1
    // pixel.
    const QSize side = ratio >= 1 ? QSize(kPreviewSide, std::max(1, int(std::lround(kPreviewSide / ratio))))
                                  : QSize(std::max(1, int(std::lround(kPreviewSide * ratio))), kPreviewSide);
    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    // The host draws straight into the image's pixels, using the image's own row stride.
    if (!XgoHostRenderLayout(m_map, number, image.width(), image.height(), image.bits(), image.bytesPerLine())) {
        m_preview->setPixmap({});
        m_preview->setText(QStringLiteral("Aperçu impossible :\n%1").arg(LastError(XgoHostGetPrintError)));
        return;
    }
    m_preview->setPixmap(QPixmap::fromImage(image));
}

void LayoutWindow::blockEdited(int row, int column) {
    if (m_filling || column != 2 || !m_copy) return;
    // Rows map to blocks in the order showLayout filled them, counted from 1.
    XGOBLOCK block = XgoLayoutBlockAt(m_copy, row + 1);
    QTableWidgetItem* item = m_blocks->item(row, column);
    if (!block || !item) return;
    const long kind = XgoLayoutBlockKind(m_copy, block);
    bool accepted = false;
    if (kind == kTextBlock) {
        const std::string text = toAnsi(item->text());
        // The length passed includes the terminating NUL.
        accepted = XgoSetBlockProperty(m_copy, block, kPropText, long(text.size() + 1), text.c_str()) != 0;
    } else if (kind == kMapBlock) {
        bool number = false;
        const double denominator = item->text().trimmed().toDouble(&number);
        // The text must be a number of at least 1. "2500" gives a scale of 0.0004, while "0.5",
        // "abc" or an empty cell give 0 and are refused with a message; a refused text is refused
        // silently.
        const double scale = number && denominator >= 1 ? 1.0 / denominator : 0;
        accepted = scale > 0 && XgoSetBlockProperty(m_copy, block, kPropScale, sizeof scale, &scale) != 0;
        if (!accepted)
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("Entrez le dénominateur de l'échelle, un nombre au moins égal à 1."));
    }
    if (accepted) {
        m_save->setEnabled(true);
        return;
    }
    // A refused value shows the block as it stands.
    const QString name = m_current;
    // Posted to run after the cellChanged handler returns, so the table is not refilled from
    // inside its own signal. The name check skips the refill if another layout was shown in the
    // meantime.
    QMetaObject::invokeMethod(
        this,
        [this, name] {
            if (m_current == name) showLayout(name);
        },
        Qt::QueuedConnection);
}

bool LayoutWindow::saveEdits() {
    if (!m_copy || m_current.isEmpty()) return false;
    // The working copy is stored into the map under the current name. On failure Save stays
    // enabled, so the edits still count as pending.
    if (!XgoSaveLayoutAs(m_copy, toAnsi(m_current).c_str())) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("La mise en page n'a pu être sauvegardée."));
        return false;
    }
    m_save->setEnabled(false);
    // Tells the host that the map's layouts changed, through mapChanged().
    m_mapChanged = true;
    drawPreview();
    return true;
}

bool LayoutWindow::hasUnsavedEdits() const {
    // Save is enabled only by an accepted edit, and disabled again on storing, dropping or opening
    // a layout.
    return m_copy && m_save->isEnabled();
}

bool LayoutWindow::confirmDropEdits() {
    if (!hasUnsavedEdits()) return true;
    const SaveAnswer answer = askToSave(this, windowTitle(),
                                        QStringLiteral("Les blocs de la mise en page « %1 » ont été modifiés.\n"
                                                       "Voulez-vous enregistrer les modifications ?")
                                            .arg(m_current),
                                        QStringLiteral("layoutQuestion"));
    // Dropping only clears the marker; the working copy keeps the edited values until showLayout
    // opens the layout again.
    if (answer == SaveAnswer::Drop) {
        m_save->setEnabled(false);
        return true;
    }
    // Enregistrer goes on only if storing worked; Annuler answers false.
    return answer == SaveAnswer::Save && saveEdits();
}

// Fermer (accept) and Escape or the window's close (reject) all end here, so each of them asks
// about pending edits first.
void LayoutWindow::done(int result) {
    if (!confirmDropEdits()) return;
    QDialog::done(result);
}

bool LayoutWindow::importFile(const QString& path) {
    // Asked first, because the reload after an import discards pending edits.
    if (!confirmDropEdits()) return false;
    // The path is passed as UTF-8, while layout names go through the code page.
    const long number = XgoHostImportLayout(m_map, path.toUtf8().constData(), nullptr);
    if (!number) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1 n'a pas pu être importé :\n%2")
                                 .arg(QFileInfo(path).fileName(), LastError(XgoHostGetLayoutError)));
        return false;
    }
    m_mapChanged = true;
    char buffer[512] = {};
    // The imported layout's name is read from the number the import answered, so reload selects
    // it.
    XgoGetLayoutName(m_map, number, buffer, sizeof buffer);
    reload(fromAnsi(buffer));
    return true;
}

void LayoutWindow::deleteLayout() {
    if (m_current.isEmpty()) return;
    // Non is the default button, so pressing Enter keeps the layout.
    QMessageBox ask(QMessageBox::Question, windowTitle(),
                    QStringLiteral("Supprimer la mise en page « %1 » de la carte ?").arg(m_current),
                    QMessageBox::NoButton, this);
    QPushButton* yes = ask.addButton(QStringLiteral("Oui"), QMessageBox::YesRole);
    ask.setDefaultButton(ask.addButton(QStringLiteral("Non"), QMessageBox::NoRole));
    ask.exec();
    if (ask.clickedButton() != yes) return;
    // The working copy is let go before the layout it came from is deleted.
    closeCopy();
    XgoDeleteLayout(m_map, XgoFindLayout(m_map, toAnsi(m_current).c_str()));
    m_mapChanged = true;
    // Cleared so that reload falls back to the first layout that remains.
    m_current.clear();
    reload();
}

void LayoutWindow::closeCopy() {
    // Working copies belong to the host, which drops the oldest itself.
    m_copy = nullptr;
}

}  // namespace xgohost
