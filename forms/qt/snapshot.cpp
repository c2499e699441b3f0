// SPDX-License-Identifier: MIT
// What a window shows, as Qt draws it.

#include "forms/testing.h"

#include "forms/qt/qt.h"

#include <QPixmap>
#include <QWidget>

namespace forms::testing {

bool SaveShown(const TForm* form, const String& fileName)
{
    return form->Handle()->grab().save(Text(fileName), "BMP");
}

}
