/*
 * Qt window editing two lists stored in the current-user registry: paper formats, each
 * "name\width\height\band thickness", and scales. Each list is read from a count value plus values
 * numbered from 1, and the count and the last value read are kept in MGlobal. Picking a row copies
 * it into the edit boxes. The textChanged handlers enable Add and Modify only for valid input that
 * does not clash with another entry. Each button writes through the list helpers, then reloads its
 * list and disables its buttons. Closing always shows the restart notice.
 */
#include "fmtadm/FrmBdr.h"

#include "fmtadm/MGlobal.h"
#include "fmtadm/RegistryList.h"
#include "fmtadm/WindowStyle.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>

namespace {

const QString kRestartMessage =
    QStringLiteral("Vous devez relancer GeoConcept pour que vos changements soient pris en compte.");
const QString kRestartTitle = QStringLiteral("Quillet");
const QString kWriteErrorTitle = QStringLiteral("RegWrite Error");
const QString kDeleteErrorTitle = QStringLiteral("RegDelete Error");

// The name of a format entry: the text before its first backslash.
QString formatName(const QString& entry) {
    // The whole entry when it has no backslash: "A4\2100\2970\0" gives "A4".
    const qsizetype cut = entry.indexOf(QLatin1Char('\\'));
    return cut < 0 ? entry : entry.left(cut);
}

// Name, width, height and band thickness of a format entry; missing parts are empty.
std::array<QString, 4> splitFormat(const QString& entry) {
    // "A4\2100\2970" gives {"A4", "2100", "2970", ""}; the fourth part takes the rest, any later
    // backslashes included.
    std::array<QString, 4> parts;
    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype cut = entry.indexOf(QLatin1Char('\\'), from);
        if (cut < 0) {
            parts[static_cast<size_t>(i)] = entry.mid(from);
            return parts;
        }
        parts[static_cast<size_t>(i)] = entry.mid(from, cut - from);
        from = cut + 1;
    }
    parts[3] = entry.mid(from);
    return parts;
}

// A box is filled when it holds text its validator accepts.
bool filled(const QLineEdit* box) {
    // Empty text is rejected here because a validator such as the name box's [^\\]* accepts it.
    return !box->text().isEmpty() && box->hasAcceptableInput();
}

QLineEdit* numberBox(QWidget* parent, bool zeroAllowed) {
    auto* box = new QLineEdit(parent);
    // Decimal digits as the add-on reads them; no leading zero, so equal
    // numbers are equal texts. A sheet size or scale of 0 makes no sense.
    const QString pattern = zeroAllowed ? QStringLiteral("0|[1-9][0-9]{0,8}") : QStringLiteral("[1-9][0-9]{0,8}");
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
    return box;
}

}  // namespace

// The frames are built before the connections because those refer to their widgets. Form_Load
// comes after the connections and disables every button at the end, overriding anything the
// signals fired by loading may have enabled.
FrmBdr::FrmBdr(MGlobal& global, QWidget* parent) : QWidget(parent), m_global(global) {
    setObjectName(QStringLiteral("FrmBdr"));
    setWindowTitle(QStringLiteral("Gestion Formats et Echelles de l'Atlas"));
    buildFormatFrame();
    buildScaleFrame();
    CmdQuitter = new QPushButton(QStringLiteral("Quitter"), this);
    CmdQuitter->setObjectName(QStringLiteral("CmdQuitter"));

    auto* frames = new QHBoxLayout;
    frames->addWidget(FraFormat, 3);
    frames->addWidget(FraEch, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(CmdQuitter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(bottom);

    // currentRowChanged can pass -1; both handlers ignore it.
    connect(LstFormat, &QListWidget::currentRowChanged, this, [this](int row) { LstFormat_Click(row); });
    connect(LstEch, &QListWidget::currentRowChanged, this, [this](int row) { LstEch_Click(row); });
    // Editing any of the four format boxes re-checks the Add and Modify buttons.
    for (QLineEdit* box : {TxtForNom, TxtForLar, TxtForHau, TxtForEpa})
        connect(box, &QLineEdit::textChanged, this, [this] { FormatBoxes_Change(); });
    connect(TxtEchVal, &QLineEdit::textChanged, this, [this] { TxtEchVal_Change(); });
    connect(CmdForAdd, &QPushButton::clicked, this, [this] { CmdForAdd_Click(); });
    connect(CmdForSup, &QPushButton::clicked, this, [this] { CmdForSup_Click(); });
    connect(CmdForMod, &QPushButton::clicked, this, [this] { CmdForMod_Click(); });
    connect(CmdEchAdd, &QPushButton::clicked, this, [this] { CmdEchAdd_Click(); });
    connect(CmdEchSup, &QPushButton::clicked, this, [this] { CmdEchSup_Click(); });
    connect(CmdEchMod, &QPushButton::clicked, this, [this] { CmdEchMod_Click(); });
    // close() goes through closeEvent, which shows the restart notice.
    connect(CmdQuitter, &QPushButton::clicked, this, [this] { close(); });

    Form_Load();
    ApplyFixedWindowStyle(this);
    CentreOnScreen(this);
}

void FrmBdr::buildFormatFrame() {
    FraFormat = new QGroupBox(QStringLiteral("Format"), this);
    LstFormat = new QListWidget(FraFormat);
    LblForNom = new QLabel(QStringLiteral("Nom"), FraFormat);
    TxtForNom = new QLineEdit(FraFormat);
    // A backslash would split the stored entry in the wrong place.
    TxtForNom->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\\\]*")), TxtForNom));
    LblForLar = new QLabel(QStringLiteral("Largeur"), FraFormat);
    TxtForLar = numberBox(FraFormat, false);
    LblForHau = new QLabel(QStringLiteral("Hauteur"), FraFormat);
    TxtForHau = numberBox(FraFormat, false);
    LblForEpa = new QLabel(QStringLiteral("Epaisseur de bandeau"), FraFormat);
    // Only the band thickness may be 0.
    TxtForEpa = numberBox(FraFormat, true);
    CmdForAdd = new QPushButton(QStringLiteral("Ajouter"), FraFormat);
    CmdForSup = new QPushButton(QStringLiteral("Supprimer"), FraFormat);
    CmdForMod = new QPushButton(QStringLiteral("Modifier"), FraFormat);

    const std::pair<QWidget*, const char*> names[] = {
        {FraFormat, "FraFormat"}, {LstFormat, "LstFormat"}, {LblForNom, "LblForNom"}, {TxtForNom, "TxtForNom"},
        {LblForLar, "LblForLar"}, {TxtForLar, "TxtForLar"}, {LblForHau, "LblForHau"}, {TxtForHau, "TxtForHau"},
        {LblForEpa, "LblForEpa"}, {TxtForEpa, "TxtForEpa"}, {CmdForAdd, "CmdForAdd"}, {CmdForSup, "CmdForSup"},
        {CmdForMod, "CmdForMod"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    auto* boxes = new QGridLayout;
    int row = 0;
    for (auto [label, box] : {std::pair{LblForNom, TxtForNom}, std::pair{LblForLar, TxtForLar},
                              std::pair{LblForHau, TxtForHau}, std::pair{LblForEpa, TxtForEpa}}) {
        // The label's shortcut moves focus to its box.
        label->setBuddy(box);
        boxes->addWidget(label, row, 0);
        boxes->addWidget(box, row, 1);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdForAdd);
    buttons->addWidget(CmdForSup);
    buttons->addWidget(CmdForMod);
    auto* layout = new QVBoxLayout(FraFormat);
    layout->addWidget(LstFormat);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    LstFormat->setMinimumSize(260, 180);
}

void FrmBdr::buildScaleFrame() {
    FraEch = new QGroupBox(QStringLiteral("Echelle"), this);
    LstEch = new QListWidget(FraEch);
    LblEchVal = new QLabel(QStringLiteral("1/"), FraEch);
    TxtEchVal = numberBox(FraEch, false);
    LblEchVal->setBuddy(TxtEchVal);
    CmdEchAdd = new QPushButton(QStringLiteral("Ajouter"), FraEch);
    CmdEchSup = new QPushButton(QStringLiteral("Supprimer"), FraEch);
    CmdEchMod = new QPushButton(QStringLiteral("Modifier"), FraEch);

    const std::pair<QWidget*, const char*> names[] = {
        {FraEch, "FraEch"},       {LstEch, "LstEch"},       {LblEchVal, "LblEchVal"}, {TxtEchVal, "TxtEchVal"},
        {CmdEchAdd, "CmdEchAdd"}, {CmdEchSup, "CmdEchSup"}, {CmdEchMod, "CmdEchMod"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    auto* value = new QHBoxLayout;
    value->addWidget(LblEchVal);
    value->addWidget(TxtEchVal);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdEchAdd);
    buttons->addWidget(CmdEchSup);
    buttons->addWidget(CmdEchMod);
    auto* layout = new QVBoxLayout(FraEch);
    layout->addWidget(LstEch);
    layout->addLayout(value);
    layout->addLayout(buttons);
    LstEch->setMinimumSize(160, 180);
}

// The buttons stay disabled until a selection or an edit enables them.
void FrmBdr::Form_Load() {
    LoadFormats();
    LoadScales();
    for (QPushButton* button : {CmdForAdd, CmdForSup, CmdForMod, CmdEchAdd, CmdEchSup, CmdEchMod})
        button->setEnabled(false);
}

namespace {

// Fills `list` from the numbered values of `key`; messages name what was missing.
void loadList(MGlobal& g, QWidget* owner, QListWidget* list, const QString& key, QVariant& count, QVariant& last,
              const QString& countTitle, const std::function<QString(uint64_t)>& entryTitle) {
    // If the count value is missing a warning is shown and n stays 0, so no entries are read.
    // count and last are the MGlobal variants passed in, and last ends as the last value read,
    // valid or not.
    list->clear();
    RegistryObject& reg = g.registryObject;
    count = reg.RegRead(plat::Hive::CurrentUser, key, kCountValueName);
    if (!count.isValid()) g.message(owner, reg.LastRegError, countTitle, MessageIcon::Warning);

    uint64_t n = 0;
    if (count.isValid()) {
        if (count.typeId() == QMetaType::UInt)
            n = count.toUInt();
        else
            n = RegValueCount(plat::RegValue::str(count.toString().toStdWString()));
    }
    // A count beyond the last value present reports one missing entry, not
    // millions of them.
    n = std::min(n, HighestListEntry(reg, key) + 1);
    // A missing numbered value warns with that entry's title and is skipped, so the list holds
    // only the values that were present.
    for (uint64_t i = 1; i <= n; ++i) {
        last = reg.RegRead(plat::Hive::CurrentUser, key, QString::number(i));
        if (!last.isValid())
            g.message(owner, reg.LastRegError, entryTitle(i), MessageIcon::Warning);
        else
            list->addItem(last.toString());
    }
}

}  // namespace

void FrmBdr::LoadFormats() {
    // Every format entry gets the same warning title; scale titles carry the entry number.
    loadList(m_global, this, LstFormat, kFormatsKey, m_global.vNbFormat, m_global.vFormat,
             QStringLiteral("vNbFormat = Empty"), [](uint64_t) { return QStringLiteral("vFormat = Empty"); });
}

void FrmBdr::LoadScales() {
    loadList(m_global, this, LstEch, kEchellesKey, m_global.vNbEchelle, m_global.vEchelle,
             QStringLiteral("vNbEchelle = Empty"),
             [](uint64_t i) { return QStringLiteral("vEchelle = Empty (%1)").arg(i); });
}

void FrmBdr::LstFormat_Click(int row) {
    if (row < 0) return;
    // Setting each box fires FormatBoxes_Change; the final explicit call re-checks the buttons
    // once all four are set.
    const auto parts = splitFormat(LstFormat->item(row)->text());
    TxtForNom->setText(parts[0]);
    TxtForLar->setText(parts[1]);
    TxtForHau->setText(parts[2]);
    TxtForEpa->setText(parts[3]);
    // Delete is only ever enabled here, from a selection.
    CmdForSup->setEnabled(true);
    FormatBoxes_Change();
}

void FrmBdr::LstEch_Click(int row) {
    if (row < 0) return;
    TxtEchVal->setText(LstEch->item(row)->text());
    CmdEchSup->setEnabled(true);
    TxtEchVal_Change();
}

void FrmBdr::FormatBoxes_Change() {
    if (!filled(TxtForNom) || !filled(TxtForLar) || !filled(TxtForHau) || !filled(TxtForEpa)) {
        CmdForAdd->setEnabled(false);
        CmdForMod->setEnabled(false);
        return;
    }
    // Exact, case-sensitive match on the name part; the last matching row wins.
    int lastWithName = -1;
    for (int i = 0; i < LstFormat->count(); ++i)
        if (formatName(LstFormat->item(i)->text()) == TxtForNom->text()) lastWithName = i;
    const int selected = LstFormat->currentRow();
    CmdForAdd->setEnabled(lastWithName < 0);
    // Modifying rewrites the selected entry, so it needs one.
    CmdForMod->setEnabled(selected >= 0 && (lastWithName < 0 || lastWithName == selected));
}

void FrmBdr::TxtEchVal_Change() {
    if (!filled(TxtEchVal)) {
        CmdEchAdd->setEnabled(false);
        CmdEchMod->setEnabled(false);
        return;
    }
    bool known = false;
    for (int i = 0; i < LstEch->count() && !known; ++i)
        known = LstEch->item(i)->text() == TxtEchVal->text();
    CmdEchAdd->setEnabled(!known);
    // Unlike formats, Modify is disabled even when the text equals the selected scale itself.
    CmdEchMod->setEnabled(!known && LstEch->currentRow() >= 0);
}

// The inverse of splitFormat, joined with backslashes.
QString FrmBdr::formatEntryText() const {
    const QChar sep = QLatin1Char('\\');
    return TxtForNom->text() + sep + TxtForLar->text() + sep + TxtForHau->text() + sep + TxtForEpa->text();
}

void FrmBdr::showWriteError(long result, const QString& title) {
    // Warns only when the result is not kRegOk, using the registry's last error text.
    if (result != kRegOk) m_global.message(this, m_global.registryObject.LastRegError, title, MessageIcon::Warning);
}

// Reloading shows what the registry now holds; the buttons are disabled so the user must select or
// edit again.
void FrmBdr::formatsChanged() {
    LoadFormats();
    for (QPushButton* button : {CmdForAdd, CmdForSup, CmdForMod})
        button->setEnabled(false);
}

void FrmBdr::scalesChanged() {
    LoadScales();
    for (QPushButton* button : {CmdEchAdd, CmdEchSup, CmdEchMod})
        button->setEnabled(false);
}

void FrmBdr::CmdForAdd_Click() {
    // The list is reloaded whether or not the write succeeded.
    showWriteError(AppendListEntry(m_global.registryObject, kFormatsKey, formatEntryText()), kWriteErrorTitle);
    formatsChanged();
}

void FrmBdr::CmdForMod_Click() {
    const int k = LstFormat->currentRow();
    if (k < 0) return;
    // Passes the row and its current text along with the new text.
    showWriteError(
        ReplaceListEntry(m_global.registryObject, kFormatsKey, k, LstFormat->item(k)->text(), formatEntryText()),
        kWriteErrorTitle);
    formatsChanged();
}

void FrmBdr::CmdForSup_Click() {
    const int k = LstFormat->currentRow();
    if (k < 0) return;
    // Passes the row and its current text, like Modify.
    showWriteError(RemoveListEntry(m_global.registryObject, kFormatsKey, k, LstFormat->item(k)->text()),
                   kDeleteErrorTitle);
    formatsChanged();
}

void FrmBdr::CmdEchAdd_Click() {
    showWriteError(AppendListEntry(m_global.registryObject, kEchellesKey, TxtEchVal->text()), kWriteErrorTitle);
    scalesChanged();
}

void FrmBdr::CmdEchMod_Click() {
    const int k = LstEch->currentRow();
    if (k < 0) return;
    showWriteError(
        ReplaceListEntry(m_global.registryObject, kEchellesKey, k, LstEch->item(k)->text(), TxtEchVal->text()),
        kWriteErrorTitle);
    scalesChanged();
}

void FrmBdr::CmdEchSup_Click() {
    const int k = LstEch->currentRow();
    if (k < 0) return;
    showWriteError(RemoveListEntry(m_global.registryObject, kEchellesKey, k, LstEch->item(k)->text()),
                   kDeleteErrorTitle);
    scalesChanged();
}

void FrmBdr::closeEvent(QCloseEvent* event) {
    // The add-on reads the lists only when the host starts.
    m_global.message(this, kRestartMessage, kRestartTitle, MessageIcon::None);
    event->accept();
}
