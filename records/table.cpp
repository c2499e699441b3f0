// SPDX-License-Identifier: MIT
// The records table.

#include "records/recordfile.h"
#include "records/timetext.h"
#include "ui/vurma1.h"

namespace {
// Shows the records table in the second form. The click handler reads the whole file into a
// vector, closes it and hands the entries to ShowRecords, which fills the grid and then sizes,
// places and shows everything. Both hide the same set of controls first, so ShowRecords can also
// be called without the handler.
void HideOtherControls()
{
    Form2->ProgramIcon->Hide();
    TitleLabel->Hide();
    SymbolLabel->Hide();
    LineLabel->Hide();
    PanelBevel->Hide();
    PanelImage->Hide();
    TextLabel->Hide();
    NameEdit->Hide();
}
} // namespace

void TForm1::N4Click(TObject*)
{
    Form2->Hide();
    if (!FileExists(RecordsFileName)) {
        MessageBoxA(nullptr, "Пока рекордов нет", "Увы !", MB_OK);
        return;
    }
    HideOtherControls();
    std::vector<RecordEntry> entries;
    {
        // The lock lasts only for this block: the file is closed before the table is shown, so
        // another copy can open it while the player looks at the records.
        RecordsFile file(fmOpenReadWrite);
        for (int i = 0; i < file.Count(); ++i)
            entries.push_back(file.Read(i));
    }
    ShowRecords(entries);
}

void TForm1::ShowRecords(const std::vector<RecordEntry>& entries)
{
    HideOtherControls();
    const int count = int(entries.size());
    for (int i = 0; i < count; ++i) {
        // Row 0 is left for the header, so entry 0 goes to row 1 with the place number 1.
        RecordGrid->SetCells(0, i + 1, "  " + std::to_string(i + 1));
        RecordGrid->SetCells(1, i + 1, RecordName(entries[size_t(i)]));
        RecordGrid->SetCells(2, i + 1, FormatRecordTime(RecordTime(entries[size_t(i)])));
    }
    // Rows the file no longer reaches would otherwise show an earlier table.
    for (int row = count + 1; row < RecordGrid->RowCount(); ++row)
        for (int col = 0; col < RecordGrid->ColCount(); ++col)
            RecordGrid->SetCells(col, row, "");

    Form2->SetCaption("Таблица рекордов");
    Form2->SetClientWidth(387);
    Form2->SetClientHeight(270);
    Form2->SetColor(clBtnFace);

    PanelButton->SetParent(Form2);
    PanelButton->SetWidth(130);
    PanelButton->SetHeight(25);
    PanelButton->SetTop(235);
    // (387 - 130) / 2 is 128.5, so 129 centres the button; its top at 235 clears the grid, which
    // ends at 9 + 213 = 222.
    PanelButton->SetLeft(129);

    RecordGrid->SetParent(Form2);
    RecordGrid->Font()->SetStyle(fsBold);
    RecordGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine);
    RecordGrid->SetBounds(9, 9, 368, 213);
    // The default height resets every row, so the header's own height comes after it.
    RecordGrid->SetDefaultRowHeight(17);
    RecordGrid->SetRowHeights(0, 30);
    RecordGrid->SetColWidths(0, 50);
    RecordGrid->SetColWidths(1, 200);
    RecordGrid->SetColWidths(2, 120);
    RecordGrid->SetCtl3D(false);
    RecordGrid->Show();

    PanelButton->SetCaption("OK");
    Form2->Show();
}
