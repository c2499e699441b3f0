// SPDX-License-Identifier: MIT
// What a window does alike on every backend.
#include "forms/forms.h"

void TForm::Close()
{
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    SetVisible(false);
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}
