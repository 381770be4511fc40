/*
 * Runs the index wizard, a modal dialog where the user picks reference entries from a tree of
 * surface subtypes, the subtype of the objects to index and its fields, the indexation type and
 * the index file, then computes the index with ComputeIndex. The host's tree filters are plain
 * function pointers, so they read shared file-level state: g_filterMap, set in onInitDialog and
 * cleared by the destructor, and s_chosenType/s_chosenSubtype, set each time the subtype combo
 * changes. The handlers that change a list or the file name end with UpdateValider, which keeps OK
 * enabled only while the dialog holds enough to run. Parameters can be saved to or loaded from an
 * XML file. CreateIndexCommand is the entry point: it refuses an empty selection and builds the
 * CIdx that the dialog fills and hands to ComputeIndex.
 */
#include "addon/index/IdxDlgCreate.h"

#include "addon/base/KvExcept.h"
#include "addon/index/ComputeIndex.h"
#include "addon/index/IndexParameterFile.h"
#include "addon/res/IndexDialogTemplate.h"
#include "platform/codepage/CodePage.h"
#include "platform/paths/Paths.h"
#include "platform/ui/MessageBox.h"

#include <xgo_controls.h>

#include <algorithm>
#include <array>
#include <stdexcept>

using namespace plat::ui;

namespace {

// The one item of the filter combo; onOK and LoadParameters compare against this exact text, and
// onOK turns it into an empty filter.
constexpr wchar_t kNoFilter[] = L"<Pas de filtre>";
constexpr wchar_t kWizardCaption[] = L"Assistant création d'index";
constexpr wchar_t kIndexFileFilter[] = L"Fichier txt|*.txt|Tous *.*|*.*||";
constexpr wchar_t kParameterFileFilter[] = L"Fichier paramétrage|*.xml|Tous *.*|*.*||";

// Content flags of the host controls.
constexpr unsigned kReferenceTreeContent = 35;
constexpr unsigned kSubtypeComboContent = 3;
constexpr unsigned kFieldsOfSubtype = 59;
constexpr unsigned kFieldsOfType = 27;

// Map read by ReferenceTreeFilter, which cannot carry it as an argument; it is set in onInitDialog
// before the reference tree is filled and reset by the destructor.
XGOMAP g_filterMap = nullptr;

// Reference objects are surfaces: a subtype whose kind has no bit but 4.
int ReferenceTreeFilter(short type, short subtype) {
    // Kinds 0 and 4 pass: for kind 4, 4 & ~4 is 0, while for kind 5, 5 & ~4 is 1, so it is
    // rejected.
    return (XgoGetSubtypeKind(g_filterMap, type, subtype) & ~4) == 0;
}

// The root, the chosen type and the chosen subtype of that type.
int FieldTreeFilter(short type, short subtype) {
    // The root item is always kept so the tree has a top.
    if (type == 0 && subtype == 0) return 1;
    // Subtype 0 is the type node itself; with nothing chosen both statics are 0, so only the root
    // passes.
    return type == CIdxDlgCreate::s_chosenType && (subtype == 0 || subtype == CIdxDlgCreate::s_chosenSubtype);
}

// Asks the host twice: first with no buffer to learn the length, then with room for the
// terminator. For example, a length of 5 gets a 6-byte buffer that is then cut back to 5. A length
// of 0 or less gives an empty string.
template <typename Get>
std::wstring HostName(Get get) {
    const long length = get(nullptr, 0);
    if (length <= 0) return {};
    std::string buffer(std::size_t(length) + 1, '\0');
    get(buffer.data(), length + 1);
    buffer.resize(std::size_t(length));
    return plat::fromAnsi(buffer);
}

std::wstring TypeName(XGOMAP map, short type) {
    return HostName([&](char* b, long n) { return XgoGetTypeName(map, type, b, n); });
}
std::wstring SubtypeName(XGOMAP map, short type, short subtype) {
    return HostName([&](char* b, long n) { return XgoGetSubtypeName(map, type, subtype, b, n); });
}
std::wstring FieldName(XGOMAP map, short type, short subtype, long field) {
    return HostName([&](char* b, long n) { return XgoGetFieldName(map, type, subtype, field, b, n); });
}

// The text an item of the reference tree adds: Type/SubType[Field], each
// part only when the item has it.
std::wstring ReferenceText(XGOMAP map, const XGOCTLITEM& item) {
    std::wstring text;
    // The type name is written only when a subtype or a field follows, so a bare type item gives
    // an empty text and AddToSelection skips it; a full item gives "T/S[F]".
    if (item.subtype != 0 || item.field != 0) text = TypeName(map, item.type);
    if (item.subtype != 0) {
        if (!text.empty()) text += L"/";
        text += SubtypeName(map, item.type, item.subtype);
    }
    if (item.field != 0) {
        const std::wstring field = FieldName(map, item.type, item.subtype, item.field);
        text += text.empty() ? field : L"[" + field + L"]";
    }
    return text;
}

}  // namespace

// Statics rather than members because FieldTreeFilter is a plain function; onInitDialog zeroes
// them so the choice of an earlier run does not filter the new field tree.
short CIdxDlgCreate::s_chosenType = 0;
short CIdxDlgCreate::s_chosenSubtype = 0;

CIdxDlgCreate::CIdxDlgCreate(XGOMAP map, CIdx& index)
    : Dialog(*FindAddOnDialogTemplate(IDD_INDEX_CREATE)), m_map(map), m_index(index) {}

// Clears the map so the reference filter is not left holding the handle of a closed dialog.
CIdxDlgCreate::~CIdxDlgCreate() {
    g_filterMap = nullptr;
}

// g_filterMap must be set before the reference tree's FILL, which calls the filter; the field tree
// is filled with content 0 until SubtypeChosen picks what it shows.
bool CIdxDlgCreate::onInitDialog() {
    Dialog::onInitDialog();
    s_chosenType = 0;
    s_chosenSubtype = 0;
    g_filterMap = m_map;
    const auto map = reinterpret_cast<std::intptr_t>(m_map);

    sendMessage(IDC_IDX_REF_TREE, XGOCTL_SET_MAP, 0, map);
    sendMessage(IDC_IDX_REF_TREE, XGOCTL_SET_DEPTH, 0);
    sendMessage(IDC_IDX_REF_TREE, XGOCTL_SET_CONTENT, kReferenceTreeContent);
    sendMessage(IDC_IDX_REF_TREE, XGOCTL_SET_STYLE, 8);
    sendMessage(IDC_IDX_REF_TREE, XGOCTL_SET_FILTER, 0, reinterpret_cast<std::intptr_t>(&ReferenceTreeFilter));
    sendMessage(IDC_IDX_REF_TREE, XGOCTL_FILL);

    sendMessage(IDC_IDX_SUBTYPE, XGOCTL_SET_MAP, 0, map);
    sendMessage(IDC_IDX_SUBTYPE, XGOCTL_SET_CONTENT, kSubtypeComboContent);
    sendMessage(IDC_IDX_SUBTYPE, XGOCTL_SET_STYLE, 15);
    sendMessage(IDC_IDX_SUBTYPE, XGOCTL_FILL);

    sendMessage(IDC_IDX_FIELD_TREE, XGOCTL_SET_MAP, 0, map);
    sendMessage(IDC_IDX_FIELD_TREE, XGOCTL_SET_DEPTH, 4);
    sendMessage(IDC_IDX_FIELD_TREE, XGOCTL_SET_CONTENT, 0);
    sendMessage(IDC_IDX_FIELD_TREE, XGOCTL_SET_FILTER, 0, reinterpret_cast<std::intptr_t>(&FieldTreeFilter));
    sendMessage(IDC_IDX_FIELD_TREE, XGOCTL_FILL);

    // Intersection is the default indexation type.
    checkRadioButton(IDC_IDX_REFERENCE_POINT, IDC_IDX_INCLUSION, IDC_IDX_INTERSECTION);
    // The reference column and the field column get the same four icons.
    for (auto [add, del, up, down] :
         {std::array{IDC_IDX_REF_ADD, IDC_IDX_REF_DEL, IDC_IDX_REF_UP, IDC_IDX_REF_DOWN},
          std::array{IDC_IDX_FIELD_ADD, IDC_IDX_FIELD_DEL, IDC_IDX_FIELD_UP, IDC_IDX_FIELD_DOWN}}) {
        setIcon(add, IDI_IDX_ADD);
        setIcon(del, IDI_IDX_DEL);
        setIcon(up, IDI_IDX_UP);
        setIcon(down, IDI_IDX_DOWN);
    }
    // The sub-atlas filter is kept in parameter files but not offered yet.
    addString(IDC_IDX_FILTER, kNoFilter);
    // Hidden while holding only kNoFilter, so onOK always ends with an empty filter.
    setCurSel(IDC_IDX_FILTER, 0);
    show(IDC_IDX_FILTER, false);
    show(IDC_IDX_FILTER_LABEL, false);
    // Both lists start empty, so OK starts disabled.
    UpdateValider();
    return true;
}

// Combo and edit notifications are matched by id first because they are not button clicks;
// anything else is handled only on BN_CLICKED, and false is answered for the rest.
bool CIdxDlgCreate::onCommand(int id, int code) {
    switch (id) {
        case IDC_IDX_SUBTYPE:
            if (code == CBN_SELCHANGE) SubtypeChosen();
            return true;
        case IDC_IDX_FILE:
            if (code == EN_CHANGE) UpdateValider();
            return true;
        default:
            break;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_IDX_REF_ADD:
            AddToSelection(IDC_IDX_REF_TREE, IDC_IDX_REF_LIST, true);
            return true;
        case IDC_IDX_REF_DEL:
            DeleteSelected(IDC_IDX_REF_LIST);
            return true;
        case IDC_IDX_REF_UP:
        case IDC_IDX_REF_DOWN:
            MoveSelected(IDC_IDX_REF_LIST, id == IDC_IDX_REF_UP);
            return true;
        case IDC_IDX_FIELD_ADD:
            AddToSelection(IDC_IDX_FIELD_TREE, IDC_IDX_FIELD_LIST, false);
            return true;
        case IDC_IDX_FIELD_DEL:
            DeleteSelected(IDC_IDX_FIELD_LIST);
            return true;
        case IDC_IDX_FIELD_UP:
        case IDC_IDX_FIELD_DOWN:
            MoveSelected(IDC_IDX_FIELD_LIST, id == IDC_IDX_FIELD_UP);
            return true;
        case IDC_IDX_FILE_BROWSE:
            ChooseIndexFile();
            return true;
        case IDC_IDX_PARAM_LOAD:
            LoadParameters();
            return true;
        case IDC_IDX_PARAM_SAVE:
            SaveParameters();
            return true;
        default:
            return false;
    }
}

// The combo answers a pair of int16 values, type then subtype. The statics are set before FILL so
// FieldTreeFilter sees the new choice. The content is 0 with no type, kFieldsOfSubtype with a
// subtype, and kFieldsOfType otherwise. Fields picked for the former subtype are dropped from the
// list.
void CIdxDlgCreate::SubtypeChosen() {
    int16_t chosen[2] = {0, 0};
    sendMessage(IDC_IDX_SUBTYPE, XGOCTL_GET_CURRENT, 0, reinterpret_cast<std::intptr_t>(chosen));
    s_chosenType = chosen[0];
    s_chosenSubtype = chosen[1];
    sendMessage(IDC_IDX_FIELD_TREE, XGOCTL_SET_CURRENT, 0, reinterpret_cast<std::intptr_t>(chosen));
    const unsigned content = s_chosenType == 0 ? 0 : s_chosenSubtype != 0 ? kFieldsOfSubtype : kFieldsOfType;
    sendMessage(IDC_IDX_FIELD_TREE, XGOCTL_SET_CONTENT, content);
    sendMessage(IDC_IDX_FIELD_TREE, XGOCTL_FILL);
    resetContent(IDC_IDX_FIELD_LIST);
    UpdateValider();
}

// The count the tree answers is clamped to the buffer size, so 5 for 3 slots keeps 3 and -1 keeps
// none. Field items without a field (type or subtype nodes) give empty text and are skipped. A
// text already in the list is added again. The tree selection is cleared even when nothing was
// added, and UpdateValider runs even after an exception.
void CIdxDlgCreate::AddToSelection(int tree, int list, bool reference) {
    try {
        const auto count = sendMessage(tree, XGOCTL_SELECTED_COUNT);
        if (count > 0) {
            std::vector<XGOCTLITEM> items(static_cast<std::size_t>(count));
            const auto got = sendMessage(tree, XGOCTL_GET_SELECTED, std::uintptr_t(count),
                                         reinterpret_cast<std::intptr_t>(items.data()));
            items.resize(std::size_t(std::clamp<std::intptr_t>(got, 0, count)));
            for (const XGOCTLITEM& item : items) {
                const std::wstring text = reference         ? ReferenceText(m_map, item)
                                          : item.field != 0 ? FieldName(m_map, item.type, item.subtype, item.field)
                                                            : std::wstring();
                if (!text.empty()) insertString(list, -1, text);
            }
        }
        sendMessage(tree, XGOCTL_CLEAR_SELECTION);
    } catch (const std::exception&) {
        KvAppMessageBox(L"[AddToSelection] Exception !", kMbIconWarning);
    }
    UpdateValider();
}

void CIdxDlgCreate::DeleteSelected(int list) {
    // Deleting from the end of the returned list keeps the indices still to be deleted pointing at
    // the same items, as long as the list is in ascending order.
    const std::vector<int> selected = getSelItems(list);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        deleteString(list, *it);
    UpdateValider();
}

// Moving is delete-then-insert at the target: the neighbour slides into the freed slot and the
// item data travels with the text. Walking toward the direction of motion moves a selected block
// as a whole. For A,B,C with B and C selected, moving up gives B,A,C and then B,C,A.
void CIdxDlgCreate::MoveSelected(int list, bool up) {
    const int count = getCount(list);
    auto move = [&](int from, int to) {
        // An item at the edge, or one that would move onto a selected item, stays, so a block
        // touching the top does not reorder.
        if (to < 0 || to >= count || getSel(list, to)) return;
        const std::wstring text = getItemText(list, from);
        const std::intptr_t data = getItemData(list, from);
        deleteString(list, from);
        insertString(list, to, text);
        setItemData(list, to, data);
        setSel(list, to, true);
    };
    if (up) {
        for (int i = 0; i < count; ++i)
            if (getSel(list, i)) move(i, i - 1);
    } else {
        for (int i = count - 1; i >= 0; --i)
            if (getSel(list, i)) move(i, i + 1);
    }
    UpdateValider();
}

void CIdxDlgCreate::UpdateValider() {
    // OK needs an index file name, at least one reference entry and at least one field.
    enable(IDOK, !getText(IDC_IDX_FILE).empty() && getCount(IDC_IDX_REF_LIST) > 0 && getCount(IDC_IDX_FIELD_LIST) > 0);
}

void CIdxDlgCreate::ChooseIndexFile() {
    const auto path =
        saveFileDialog(kIndexFileFilter, L"txt", getText(IDC_IDX_FILE), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, this);
    if (path) setText(IDC_IDX_FILE, *path);
}

// The list order is the column order of the index file.
std::vector<std::wstring> CIdxDlgCreate::ListTexts(int list) const {
    std::vector<std::wstring> texts;
    for (int i = 0; i < getCount(list); ++i)
        texts.push_back(getItemText(list, i));
    return texts;
}

// Replaces the whole list and does not call UpdateValider; its caller does.
void CIdxDlgCreate::SetListTexts(int list, const std::vector<std::wstring>& texts) {
    resetContent(list);
    for (const std::wstring& text : texts)
        insertString(list, -1, text);
}

// "Type/" with no subtype is the form ComputeIndex takes for every subtype; with nothing chosen
// this throws, and the callers catch it.
std::wstring CIdxDlgCreate::ChosenTypeSubtype() {
    int16_t chosen[2] = {0, 0};
    sendMessage(IDC_IDX_SUBTYPE, XGOCTL_GET_CURRENT, 0, reinterpret_cast<std::intptr_t>(chosen));
    if (chosen[0] == 0) throw std::runtime_error("no sub-type chosen");
    std::wstring text = TypeName(m_map, chosen[0]) + L"/";
    if (chosen[1] != 0) text += SubtypeName(m_map, chosen[0], chosen[1]);
    return text;
}

// Checks run in order and the later ones win; with no button checked the answer is the reference
// point.
int CIdxDlgCreate::CheckedIndexationType() const {
    int type = kIndexReferencePoint;
    if (isDlgButtonChecked(IDC_IDX_INTERSECTION) == BST_CHECKED) type = kIndexIntersection;
    if (isDlgButtonChecked(IDC_IDX_INCLUSION) == BST_CHECKED) type = kIndexInclusion;
    return type;
}

// Each collect shows its own box on failure and leaves that value at its default, so the run goes
// on with what it has.
void CIdxDlgCreate::onOK() {
    std::wstring typeSubtype, indexFile, filter;
    std::vector<std::wstring> entries, fields;
    int indexationType = kIndexReferencePoint;
    // Each step names itself in the message of its failure; the run goes on
    // with what was collected.
    auto collect = [&](const wchar_t* label, auto&& step) {
        try {
            step();
        } catch (const std::exception&) {
            messageBox(this, std::wstring(L"Erreur lors de la récupération des paramètres de l'index !\n") + label,
                       std::wstring(kWizardCaption), MB_OK | MB_ICONWARNING);
        }
    };
    collect(L"[Récupération du type/sous-type des objets]", [&] { typeSubtype = ChosenTypeSubtype(); });
    collect(L"[Récupération du nom du fichier index]", [&] { indexFile = getText(IDC_IDX_FILE); });
    collect(L"[Récupération des objets référence]", [&] { entries = ListTexts(IDC_IDX_REF_LIST); });
    collect(L"[Récupération des champs]", [&] { fields = ListTexts(IDC_IDX_FIELD_LIST); });
    collect(L"[Récupération du type d'indexation]", [&] { indexationType = CheckedIndexationType(); });
    collect(L"[Récupération du filtre sur le sous atlas]", [&] {
        const int selected = getCurSel(IDC_IDX_FILTER);
        filter = selected >= 0 ? getItemText(IDC_IDX_FILTER, selected) : std::wstring();
        if (filter == kNoFilter) filter.clear();
    });

    int count = 0;
    try {
        // The file as the user typed it (drive letters, "\"), onto the native tree.
        std::string why;
        // A path that cannot be resolved throws its reason, which only the generic box below
        // reports.
        const auto native = plat::resolvePath(indexFile, &why);
        if (!native) throw std::runtime_error(why);
        // Set before ComputeIndex, which reads the indexation type from the index.
        m_index.m_indexationType = indexationType;
        count = ComputeIndex(m_index, entries, typeSubtype, fields, plat::fromUtf8(native->string()));
    } catch (const std::exception&) {
        messageBox(this, L"Erreur lors de la création de l'index demandé !", std::wstring(kWizardCaption),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    // A stop or a failure (its box shown) leaves the previous index and the
    // dialog as they were: no success is told.
    if (count == kIndexStopped || count == kIndexFailed) return;
    // Only a real count reaches this point, and only then does the dialog close with IDOK.
    messageBox(this, IndexResultMessage(count), std::wstring(kAddOnFileTitle), MB_OK);
    endDialog(IDOK);
}

// A cancelled file dialog leaves the field as it was, so the path already typed is answered; it is
// empty only when the field is empty.
std::wstring CIdxDlgCreate::AskParameterFile(bool save) {
    const std::wstring current = getText(IDC_IDX_PARAM_FILE);
    const auto path =
        save ? saveFileDialog(kParameterFileFilter, L"xml", current, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, this)
             : openFileDialog(kParameterFileFilter, L"xml", current, OFN_HIDEREADONLY, this);
    if (path) setText(IDC_IDX_PARAM_FILE, *path);
    return getText(IDC_IDX_PARAM_FILE);
}

void CIdxDlgCreate::LoadParameters() {
    const std::wstring path = AskParameterFile(false);
    if (path.empty()) return;
    IndexParametersRead read;
    std::wstring message;
    // The whole file is read and checked before anything of the dialog changes.
    if (!ReadIndexParameterFile(path, read, message)) {
        messageBox(this, message, std::wstring(kAddOnFileTitle), MB_OK | MB_ICONWARNING);
        return;
    }
    // Only elements present in the file change the dialog.
    if (read.referenceEntries) SetListTexts(IDC_IDX_REF_LIST, *read.referenceEntries);
    if (read.filter) {
        const int found = findStringExact(IDC_IDX_FILTER, -1, *read.filter);
        // An unknown filter falls back to item 0, kNoFilter.
        setCurSel(IDC_IDX_FILTER, found >= 0 && getItemText(IDC_IDX_FILTER, found) == *read.filter ? found : 0);
    }
    if (read.typeSubtype) {
        // Split at the first slash; with no slash the subtype stays empty and only the type number
        // is looked up, from names converted to ANSI.
        const std::size_t slash = read.typeSubtype->find(L'/');
        const std::string type = plat::toAnsi(read.typeSubtype->substr(0, slash));
        const std::string subtype =
            slash == std::wstring::npos ? std::string() : plat::toAnsi(read.typeSubtype->substr(slash + 1));
        int16_t chosen[2] = {XgoGetTypeNo(m_map, type.c_str()), 0};
        if (!subtype.empty()) chosen[1] = XgoGetSubtypeNo(m_map, type.c_str(), subtype.c_str());
        sendMessage(IDC_IDX_SUBTYPE, XGOCTL_SET_CURRENT, 0, reinterpret_cast<std::intptr_t>(chosen));
        // SubtypeChosen empties the field list, so the fields must be set after this step.
        SubtypeChosen();
    }
    if (read.indexationType) {
        // All three buttons are cleared first; an unknown word leaves none checked, and
        // CheckedIndexationType then answers the reference point.
        for (int id : {IDC_IDX_REFERENCE_POINT, IDC_IDX_INTERSECTION, IDC_IDX_INCLUSION})
            checkDlgButton(id, BST_UNCHECKED);
        // The value read picks a button by its position in this order.
        const int ids[] = {IDC_IDX_REFERENCE_POINT, IDC_IDX_INTERSECTION, IDC_IDX_INCLUSION};
        const int type = IndexationTypeFromWord(*read.indexationType);
        if (type >= 0) checkDlgButton(ids[type], BST_CHECKED);
    }
    if (read.fields) SetListTexts(IDC_IDX_FIELD_LIST, *read.fields);
    if (read.indexFile) setText(IDC_IDX_FILE, *read.indexFile);
    UpdateValider();
}

void CIdxDlgCreate::SaveParameters() {
    const std::wstring path = AskParameterFile(true);
    if (path.empty()) return;
    IndexParameters parameters;
    parameters.referenceEntries = ListTexts(IDC_IDX_REF_LIST);
    try {
        // With no type chosen, typeSubtype is left empty.
        parameters.typeSubtype = ChosenTypeSubtype();
    } catch (const std::exception&) {
        // Nothing chosen: the element is written empty.
    }
    const bool anyChecked = isDlgButtonChecked(IDC_IDX_REFERENCE_POINT) == BST_CHECKED ||
                            isDlgButtonChecked(IDC_IDX_INTERSECTION) == BST_CHECKED ||
                            isDlgButtonChecked(IDC_IDX_INCLUSION) == BST_CHECKED;
    // The indexation type is written only when a button is checked.
    if (anyChecked) parameters.indexationType = IndexationTypeWord(CheckedIndexationType());
    parameters.fields = ListTexts(IDC_IDX_FIELD_LIST);
    parameters.indexFile = getText(IDC_IDX_FILE);
    std::wstring message;
    if (!WriteIndexParameterFile(path, parameters, message))
        messageBox(this, message, std::wstring(kAddOnFileTitle), MB_OK | MB_ICONWARNING);
}

// Does nothing without a current map. An empty selection is reported through the KvExcept catch. A
// doModal result of -1 means the dialog could not open. The CIdx lives on this stack for the whole
// dialog.
void CreateIndexCommand() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return;
    try {
        if (XgoGetSelectionCount(map) <= 0)
            throw KvExceptStop(L"L'index est calculé sur la sélection.\nLa sélection est vide.");
        CIdx index(map);
        CIdxDlgCreate dialog(map, index);
        if (dialog.doModal() == -1)
            messageBox(nullptr, L"Erreur lors de l'ouverture de l'assistant création d'index !",
                       std::wstring(L"Repertor"), MB_OK | MB_ICONWARNING);
    } catch (const KvExcept& e) {
        e.Show();
    }
}
