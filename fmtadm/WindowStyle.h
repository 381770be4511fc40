#pragma once
// Window style shared by the two forms: fixed border, title and close button
// only (no minimise or maximise button), centred on the screen.
class QWidget;

void ApplyFixedWindowStyle(QWidget* window);
void CentreOnScreen(QWidget* window);
