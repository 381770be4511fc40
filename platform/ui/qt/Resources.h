#pragma once
// What the windows take from the backend's registrations: bitmaps and the
// widgets of custom controls.
#include <QImage>

#include <string>

#include "platform/ui/Dialog.h"

class QWidget;

namespace plat::ui::qt::detail {

// The bitmap resource, a null image when there is none.
QImage bitmap(int bitmapId);
// The registered widget of a custom control class, null when none is registered.
QWidget* makeCustomWidget(Dialog& dialog, int controlId, const std::wstring& className, QWidget* parent);

}  // namespace plat::ui::qt::detail
