#pragma once

#include <QString>

class QWidget;

namespace xgohost {

enum class SaveAnswer { Save, Drop, Cancel };

// The usual question before unsaved work goes: "Enregistrer", "Ne pas
// enregistrer" or "Annuler" (Escape), Enregistrer by default. The box is
// named `objectName` so tests can find and answer it.
SaveAnswer askToSave(QWidget* parent, const QString& caption, const QString& text, const QString& objectName);

}  // namespace xgohost
