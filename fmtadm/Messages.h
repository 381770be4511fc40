#pragma once
// Message boxes of the program. Every form shows its messages through one
// function held by MGlobal, so tests can answer them instead of a modal box.
#include <QString>

#include <functional>

class QWidget;

enum class MessageIcon { None, Warning, Information, Critical };

// Shows `text` with `title` and an OK button; returns when the user answered.
using MessageFunction =
    std::function<void(QWidget* owner, const QString& text, const QString& title, MessageIcon icon)>;

// The desktop message box (QMessageBox, modal to `owner`).
void ShowMessageBox(QWidget* owner, const QString& text, const QString& title, MessageIcon icon);
