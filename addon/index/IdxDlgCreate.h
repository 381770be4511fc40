#pragma once
// Dialog 100 "Création d'index" of command 1341: the reference entries
// (Type/SubType[Field]) picked in the host's tree of the map, the sub-type
// and the fields of the objects to index, the indexation type, the index
// file; "Valider" runs the index. The choices can be saved to and loaded
// from a parameter file (IndexParameterFile.h).
#include "addon/index/CIdx.h"
#include "platform/ui/Dialog.h"

#include <xgo.h>

#include <string>
#include <vector>

class CIdxDlgCreate : public plat::ui::Dialog {
public:
    CIdxDlgCreate(XGOMAP map, CIdx& index);
    ~CIdxDlgCreate() override;

    bool onInitDialog() override;
    bool onCommand(int id, int notifyCode) override;
    // "Valider": collects the choices, runs the index, shows the result and
    // closes; a failure of the run keeps the dialog open.
    void onOK() override;

    // The type and subtype chosen in the sub-type box, read by the field
    // tree's filter (a plain function of the host): process-wide.
    static short s_chosenType;
    static short s_chosenSubtype;

private:
    void SubtypeChosen();
    void AddToSelection(int tree, int list, bool reference);
    void DeleteSelected(int list);
    void MoveSelected(int list, bool up);
    void UpdateValider();
    void ChooseIndexFile();
    void LoadParameters();
    void SaveParameters();
    // The field's text after the file dialog (a chosen path replaces it).
    std::wstring AskParameterFile(bool save);
    std::vector<std::wstring> ListTexts(int list) const;
    void SetListTexts(int list, const std::vector<std::wstring>& texts);
    // "Type/Subtype" or "Type/"; throws when nothing is chosen.
    std::wstring ChosenTypeSubtype();
    int CheckedIndexationType() const;

    XGOMAP m_map;
    CIdx& m_index;
};

// Command 1341: checks the selection, then opens the dialog.
void CreateIndexCommand();
