// SPDX-License-Identifier: MIT
// What a window shows, frame included, as the browser running the tests captures it
// (tests/web/run.py), which writes it as a PNG file beside the name asked for.

#include "forms/testing.h"

#include "forms/web/web.h"

namespace {
EM_ASYNC_JS(bool, SaveFrame, (int frame, const char* fileName), {
    return page.answer(() => new Promise(resolve => {
        const r = page.nodes[frame].getBoundingClientRect();
        const id = (page.saves = (page.saves || 0) + 1);
        (page.saveWaiting = page.saveWaiting || {})[id] = resolve;
        formsDriver(JSON.stringify({what: "save", id, file: UTF8ToString(fileName), left: r.left + scrollX,
                                    top: r.top + scrollY, width: r.width, height: r.height}));
    }), false);
});
}

namespace forms::testing {

// The file is PNG whatever its name says: "start.bmp" is written as start.png.
bool SaveShown(const TForm* form, const String& fileName)
{
    Application->ProcessMessages(); // what is due to be drawn, drawn
    return SaveFrame(form->Handle()->id, fileName.c_str());
}

}
